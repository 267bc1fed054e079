#pragma once

#include <functional>
#include <string>
#include <vector>

class THistory;

// "重新打开关闭的标签页": the tabs closed last, newest first, reopened one by one (ten at most
// in a row). The history keeps the closings, so the list outlives the window and the run.
class TClosedTabs {
public:
    // history: the store of the run (nullptr while there is none); reopen opens an address in
    // a new tab.
    TClosedTabs(std::function<THistory*()> history, std::function<void(const std::string&)> reopen)
        : history_(std::move(history)), reopen_(std::move(reopen)) {}

    // A tab was closed by the user (not moved to another window).
    void Closed(const std::string& title, const std::string& address);
    void Reopen();

private:
    // The closings as the history has them, and the next one to reopen the first.
    void ReadList(THistory& history);

    std::function<THistory*()> history_;
    std::function<void(const std::string&)> reopen_;
    std::vector<std::string> list_;
    bool read_ = false;
    int reopened_ = 0;
};
