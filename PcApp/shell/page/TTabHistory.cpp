#include "shell/page/TTabHistory.h"

#include "shell/TBrowserTab.h"

namespace {

constexpr char kMark[] = "about:blank";

TEngineView* Other(const TBrowserTab& tab) {
    return tab.Kernel == TBrowserTab::kIe ? tab.Browser.get()
           : tab.Kernel == TBrowserTab::kChromium ? tab.WebBrowser.get()
                                                  : nullptr;
}

// The view the tab left is still on its way to its mark: its list does not show the mark yet
// (nor does its address), and a step now would be counted from the wrong entry.
bool Settling(const TBrowserTab& tab, const TEngineView& other) {
    return !tab.OtherParked && other.EntryUrl(0) != kMark;
}

// A step within the shown view's own part of the list.
bool StepsWithin(const TEngineView& view, int offset) {
    const std::string url = view.EntryUrl(offset);
    return !url.empty() && url != kMark;
}

}  // namespace

void TTabHistory::Crossed(TBrowserTab& tab, bool sameAddress) {
    tab.BackCrossings.push_back(sameAddress);
    tab.OtherParked = false;  // the view left loads its mark
    tab.ForwardCrossings.clear();  // a new page: nothing lies ahead any more
}

void TTabHistory::Forget(TBrowserTab& tab) {
    tab.BackCrossings.clear();
    tab.ForwardCrossings.clear();
}

bool TTabHistory::CanGoBack(const TBrowserTab& tab) {
    const TEngineView* shown = tab.Shown();
    const TEngineView* other = Other(tab);
    return shown && (StepsWithin(*shown, -1) ||
                     (!tab.BackCrossings.empty() && other && !Settling(tab, *other)));
}

bool TTabHistory::CanGoForward(const TBrowserTab& tab) {
    const TEngineView* shown = tab.Shown();
    const TEngineView* other = Other(tab);
    return shown && (StepsWithin(*shown, 1) || (CrossesAhead(tab) && other && !Settling(tab, *other)));
}

bool TTabHistory::CrossesAhead(const TBrowserTab& tab) {
    // A page the view went to after it came back across dropped the mark, and with it what lay
    // across ahead.
    return !tab.ForwardCrossings.empty() && tab.Shown() && tab.Shown()->EntryUrl(1) == kMark;
}

void TTabHistory::GoBack(TBrowserTab& tab) {
    TEngineView* shown = tab.Shown();
    if (!shown) return;
    if (StepsWithin(*shown, -1)) return shown->GoBack();
    TEngineView* other = Other(tab);
    if (tab.BackCrossings.empty() || !other || Settling(tab, *other)) return;
    const bool same = tab.BackCrossings.back();
    // The other view stands on its mark; the page before it is where the tab left it.
    int steps = 0;
    if (!tab.OtherParked) steps = same && !other->EntryUrl(-2).empty() ? 2 : 1;
    const std::string address = other->EntryUrl(-steps);
    if (address.empty()) return;
    tab.BackCrossings.pop_back();
    if (!CrossesAhead(tab)) tab.ForwardCrossings.clear();
    tab.ForwardCrossings.push_back(same);
    showOther_(tab, address);
    tab.OtherParked = !Leave(*shown, -1);
    tab.Returning = steps != 0;
    other->GoBy(-steps);
}

void TTabHistory::GoForward(TBrowserTab& tab) {
    TEngineView* shown = tab.Shown();
    if (!shown) return;
    if (StepsWithin(*shown, 1)) return shown->GoForward();
    TEngineView* other = Other(tab);
    if (!CrossesAhead(tab) || !other || Settling(tab, *other)) return;
    // Left by Back, the other view stands on the mark before the page it showed, or still on
    // that page when it had no mark to go to.
    const int steps = tab.OtherParked ? 0 : 1;
    const std::string address = other->EntryUrl(steps);
    if (address.empty()) return;
    tab.BackCrossings.push_back(tab.ForwardCrossings.back());
    tab.ForwardCrossings.pop_back();
    showOther_(tab, address);
    tab.OtherParked = !Leave(*shown, 1);
    tab.Returning = steps != 0;
    other->GoBy(steps);
}

bool TTabHistory::Leave(TEngineView& view, int direction) {
    // Onto its mark, which keeps the rest of its list for the way back; a view with no mark
    // that way (the first page it showed) only stops.
    if (view.EntryUrl(direction) == kMark) {
        view.GoBy(direction);
        return true;
    }
    view.StopLoad();
    return false;
}
