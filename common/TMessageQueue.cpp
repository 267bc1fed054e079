/*
 * Stores posted messages in a mutex-guarded deque in post order. WaitFor takes one message,
 * blocking until one arrives or the time-out passes, while TakeAll drains them all at once in
 * order.
 */
#include "common/TMessageQueue.h"

void TMessageQueue::Post(TMessage message) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        messages_.push_back(std::move(message));
    }
    arrived_.notify_all();
}

bool TMessageQueue::WaitFor(TMessage& out, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate covers messages posted before the wait began as well as spurious wake-ups.
    if (!arrived_.wait_for(guard, timeout, [this] { return !messages_.empty(); })) return false;
    out = std::move(messages_.front());
    messages_.pop_front();
    return true;
}

std::vector<TMessage> TMessageQueue::TakeAll() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<TMessage> out;
    out.reserve(messages_.size());
    for (auto& m : messages_) out.push_back(std::move(m));
    messages_.clear();
    return out;
}

size_t TMessageQueue::Pending() const {
    std::lock_guard<std::mutex> guard(lock_);
    return messages_.size();
}
