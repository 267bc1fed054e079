#pragma once

#include <optional>

#include "store/TBrowsingDataCleaner.h"

class TWindowCommands;
class TBrowserServices;

// The windows over the browser's own data: the history window, the clearing window, and the
// clearing again at exit when the user asked for it.
class TDataWindows {
public:
    TDataWindows(TWindowCommands& window, TBrowserServices& services)
        : window_(window), services_(services) {}

    // "浏览历史管理" (Ctrl+H), once at a time.
    void OpenHistory();
    // "清除浏览痕迹" (Ctrl+Shift+Delete).
    void OpenClearing();
    // At shutdown, with ClearOnExit on: what the clearing window's boxes say is cleared (the
    // boxes the user cleared with in this run, else the ones the window opens with); the session
    // just saved stays, so the next start can still offer it.
    void ClearAtExit();

private:
    TBrowsingDataCleaner::TSteps Steps() const;

    TWindowCommands& window_;
    TBrowserServices& services_;
    bool historyOpen_ = false;
    std::optional<TClearChoice> cleared_;  // the choice of the last clearing in this run
};
