#include "shell/page/TPopups.h"

#include <QThread>

#include "shell/TEngineView.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"

int TPopups::ThrottleMs(int64_t msSinceLast) {
    return msSinceLast >= 0 && msSinceLast < 1000 ? 500 : 0;
}

TEngineView* TPopups::NewWindow(TEngineView* opener, const TNewWindowRequest& request) {
    if (tabs_.IsClosing() || !opener) return nullptr;
    const bool chromium = opener->Kind() == TEngineView::TKind::Chromium;
    if (chromium) {
        // A page that opens windows in a burst is slowed down rather than obeyed at once.
        const int pause = ThrottleMs(lastPopup_.isValid() ? lastPopup_.elapsed() : -1);
        if (pause > 0) QThread::msleep(static_cast<unsigned long>(pause));
    }
    const bool activate =
        request.disposition == TNewWindowRequest::TDisposition::Foreground && !(window_.CtrlHeld());
    TBrowserTab* tab = window_.NewTabForWindow(opener->Kind(), request.url, activate);
    if (!tab) return nullptr;
    // Only a window a script opened is its opener's to script; a link's tab (a middle click,
    // a link with a target, while the link is under the cursor) is a tab like any other.
    const bool fromLink = request.fromLinkClick || !statusText_.empty() ||
                          request.disposition == TNewWindowRequest::TDisposition::Background;
    tab->IsPopupTab = chromium && !fromLink ? 1 : 0;
    tab->BrowserId = opener->BrowserId();
    statusText_.clear();
    lastPopup_.start();
    return tab->Shown();
}
