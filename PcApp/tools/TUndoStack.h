#pragma once

#include <cstddef>
#include <deque>

// The capture's undo stack: full copies of the picture, the bottom one the frozen screen,
// never removed. It keeps at most a bounded number of entries (the oldest edits above the
// bottom go first), so that a long session on a large screen cannot exhaust memory.
template <class T>
class TUndoStack {
public:
    TUndoStack(T bottom, size_t maxEntries) : maxEntries_(maxEntries < 2 ? 2 : maxEntries) {
        entries_.push_back(std::move(bottom));
    }
    void Push(T entry) {
        entries_.push_back(std::move(entry));
        if (entries_.size() > maxEntries_) entries_.erase(entries_.begin() + 1);
    }
    // False when only the bottom entry is left.
    bool Undo() {
        if (entries_.size() <= 1) return false;
        entries_.pop_back();
        return true;
    }
    const T& Top() const { return entries_.back(); }
    const T& Bottom() const { return entries_.front(); }
    size_t Size() const { return entries_.size(); }

private:
    size_t maxEntries_;
    std::deque<T> entries_;
};
