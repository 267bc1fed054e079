#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/TEngineView.h"

class QWidget;
class TTabSheet;

// The record of one tab: its views and their state. The views are owned here and go with the
// record, before the page that shows them.
struct TBrowserTab {
    enum TKernel : uint8_t { kChromium = 0, kIe = 1, kOptions = 2 };

    uint8_t Loaded = 0;          // 0 while the page loads (Stop shown), 1 when loaded
    uint8_t Kernel = kChromium;  // the engine shown
    uint8_t IsPopupTab = 0;      // made for a window a page's script opened
    int ZoomStep = 0;            // page zoom in steps of 10 % (ZoomSteps)
    // The character set the user chose for the tab's undeclared pages; "" detects it.
    std::string Encoding;
    // The view and address whose finished load the page's readers (character set, switch
    // suggestion) last saw.
    std::pair<const TEngineView*, std::string> LoadSeen;
    uint32_t BrowserId = 0;  // of the tab's own Chromium view; of its opener for a pop-up tab
    QWidget* EngineWindow = nullptr;          // the widget of the view shown
    std::unique_ptr<TEngineView> Browser;     // the Chromium view
    std::unique_ptr<TEngineView> WebBrowser;  // the IE view
    QPointer<TTabSheet> Sheet;
    std::string FavIconFile;
    QPointer<QWidget> DevTools;  // the docked developer tools, while open
    // A restored tab not shown yet, or a sleeping one, has no view: its address waits here
    // until it is shown.
    std::string PendingUrl;
    // A sleeping tab's back/forward list and scroll position, given to its next view.
    std::string SleptHistory;
    int SleptScrollX = 0;
    int SleptScrollY = 0;
    // When the tab was last seen shown (ms since the epoch); 0 until the sleeper first saw it.
    int64_t LastShownMs = 0;
    // The tab went to another window: its closing here is no closing for the history.
    bool Moved = false;
    // Each change of engine behind the page shown and ahead of it (TTabHistory), nearest last:
    // whether the pages on both sides of it had one address.
    std::vector<bool> BackCrossings;
    std::vector<bool> ForwardCrossings;
    // The shown view goes back or forward to a page it showed before the tab went across: that
    // page shows where it was, whichever engine its site asks for now.
    bool Returning = false;
    // The address the user took across to the Chromium engine: it stays there, whichever
    // engine its site asks for, until the tab goes on to another.
    std::string SwitchedTo;
    // The view not shown stayed on its page when the tab went back across (it had no mark to
    // step onto); otherwise it stands, or is on its way, on its mark.
    bool OtherParked = false;

    // The view that is shown, or nullptr.
    TEngineView* Shown() const {
        return Kernel == kIe ? WebBrowser.get() : Kernel == kChromium ? Browser.get() : nullptr;
    }
    // One of the views waits for the answer to its page's dialog: neither may go until then.
    bool InDialog() const {
        return (Browser && Browser->InDialog()) || (WebBrowser && WebBrowser->InDialog());
    }
};

// A tab on its way to another window: what it needs to come back there as it was.
struct TMovedTab {
    std::string url;
    std::string caption;
    uint8_t kernel = TBrowserTab::kChromium;
    std::string history;  // its back/forward list, as a sleeping tab keeps it
};

// What the page slots keep about each page; a slot moves with its page.
struct TTabSlot {
    uint8_t IsOptions = 0;
    std::string Url;  // the last address reported for the page; saved at exit
};
