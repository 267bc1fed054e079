#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <string>

class TEngineView;
class TWindowCommands;
class TTabsModel;
struct TNewWindowRequest;

// Every new window a page asks for becomes a tab of the main window: the pause after a burst
// of pop-ups, the opener relation and which tab ends up in front. The windows a page may not
// open on its own never get here: the engines refuse them (TPopupBlocker).
class TPopups {
public:
    TPopups(TWindowCommands& window, TTabsModel& tabs) : window_(window), tabs_(tabs) {}

    // The answer to a view's new-window request: the view of a new tab, or nullptr.
    TEngineView* NewWindow(TEngineView* opener, const TNewWindowRequest& request);
    // The last status text of a Chromium view (the link under the cursor); a navigation
    // clears it.
    void SetStatusText(const std::string& text) { statusText_ = text; }

    // How long a Chromium pop-up waits when the last one was accepted msSinceLast ago (-1:
    // none yet).
    static int ThrottleMs(int64_t msSinceLast);

private:
    TWindowCommands& window_;
    TTabsModel& tabs_;
    std::string statusText_;
    QElapsedTimer lastPopup_;
};
