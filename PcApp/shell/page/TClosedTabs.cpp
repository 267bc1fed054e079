/*
 * Records each closing in the history and reopens addresses from a list read back from it. Each
 * closing re-reads the list and sets the count back to zero, so up to ten reopenings follow each
 * closing.
 */
#include "shell/page/TClosedTabs.h"

#include "store/THistory.h"

namespace {
constexpr int kMostInARow = 10;
}  // namespace

void TClosedTabs::Closed(const std::string& title, const std::string& address) {
    THistory* history = history_();
    if (!history) return;
    history->Add({"", title, address, 0, true});
    ReadList(*history);
}

void TClosedTabs::Reopen() {
    if (reopened_ >= kMostInARow) return;
    if (!read_) {
        THistory* history = history_();
        if (!history) return;
        ReadList(*history);
    }
    // Past the list's end nothing opens.
    if (reopened_ < static_cast<int>(list_.size()))
        reopen_(list_[static_cast<size_t>(reopened_++)]);
}

void TClosedTabs::ReadList(THistory& history) {
    list_.clear();
    for (const auto& entry : history.GetClosed()) list_.push_back(entry.SiteUrl);
    read_ = true;
    reopened_ = 0;
}
