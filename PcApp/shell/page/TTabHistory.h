#pragma once

#include <functional>
#include <string>

#include "shell/TEngineView.h"

struct TBrowserTab;

// One Back/Forward list for a tab across its two engines. Each view keeps its own list; the view
// a tab leaves for a page in the other engine loads about:blank, which marks in its list where
// the tab went across. Back or Forward at such a mark goes across instead, to the other view and
// the page it showed when the tab left it (for Back, the one before it when both sides showed
// one address: the user's own switch, or a link into a site kept in the other engine). The view
// left that way steps onto its mark, keeping its list for the way back.
class TTabHistory {
public:
    // Shows the tab's other view in place of the one shown, carrying the cookies of the site
    // at address.
    using TShowOther = std::function<void(TBrowserTab& tab, const std::string& address)>;
    explicit TTabHistory(TShowOther showOther) : showOther_(std::move(showOther)) {}

    // The tab went to the other engine for a page; sameAddress: the page it left was that one.
    static void Crossed(TBrowserTab& tab, bool sameAddress);
    // The tab's views went (it sleeps): what is left of its list is the shown view's.
    static void Forget(TBrowserTab& tab);
    static bool CanGoBack(const TBrowserTab& tab);
    static bool CanGoForward(const TBrowserTab& tab);
    void GoBack(TBrowserTab& tab);
    void GoForward(TBrowserTab& tab);

private:
    static bool CrossesAhead(const TBrowserTab& tab);
    // The view the tab leaves going in this direction (-1 back, 1 forward); false when it
    // stays on its page, having no mark that way.
    static bool Leave(TEngineView& view, int direction);

    TShowOther showOther_;
};
