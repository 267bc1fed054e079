/*
 * A 30-second timer calls Check. Check walks pages 1 to PageCount()-2, refreshes each tab's
 * LastShownMs, filters the tabs with MaySleep and then asks the page itself. The page's answer is
 * acted on in a later event-loop turn, after every condition has been checked again.
 */
#include "shell/TTabSleeper.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>

#include "shell/TBrowserTab.h"
#include "shell/TTabSheet.h"
#include "shell/TTabsModel.h"

TTabSleeper::TTabSleeper(TTabsModel& tabs, std::function<bool()> ready)
    : tabs_(tabs), ready_(std::move(ready)) {
    NowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    timer_.setInterval(30000);
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
    timer_.start();
}

bool TTabSleeper::MaySleep(const TBrowserTab& tab, bool shown, int64_t nowMs,
                           int64_t sleepAfterMs) {
    // With a limit of 600000 ms and LastShownMs 1000, a tab qualifies from nowMs 601000. A
    // LastShownMs of 0 means the tab was never seen, and such a tab never qualifies.
    return sleepAfterMs > 0 && !shown && tab.Shown() && tab.PendingUrl.empty() && tab.Loaded == 1 &&
           !tab.IsPopupTab && !tab.DevTools && !tab.InDialog() && tab.Kernel != TBrowserTab::kOptions &&
           tab.LastShownMs > 0 && nowMs - tab.LastShownMs >= sleepAfterMs;
}

int64_t TTabSleeper::Limit() const {
    // Without a SleepAfterMs function the limit is 0, which MaySleep treats as never.
    return SleepAfterMs ? SleepAfterMs() : 0;
}

void TTabSleeper::Check() {
    if (tabs_.IsClosing() || !ready_()) return;
    const int64_t now = NowMs();
    const int64_t after = Limit();
    TBrowserTab* current = tabs_.CurrentTab();
    for (int page = 1; page < tabs_.PageCount() - 1; ++page) {
        TBrowserTab* tab = tabs_.TabById(tabs_.Page(page)->Tag);
        if (!tab) continue;
        // A tab counts as shown until now while it is shown, and from when it was first seen.
        if (tab == current || tab->LastShownMs == 0) tab->LastShownMs = now;
        if (!MaySleep(*tab, tab == current, now, after)) continue;
        TEngineView* view = tab->Shown();
        const int id = tabs_.Page(page)->Tag;
        // The tab may close, wake or change its view before the answer arrives. The reply
        // therefore keeps only the id and the view, and looks the tab up again.
        view->AskPageState([this, id, view](const TPageState& state) {
            if (state.keepAwake) return;
            // Not inside the engine's own callback: the view goes.
            QTimer::singleShot(0, this, [this, id, view, state] {
                TBrowserTab* tab = tabs_.TabById(id);
                if (!tab || tab->Shown() != view || QApplication::activeModalWidget()) return;
                if (!MaySleep(*tab, tab == tabs_.CurrentTab(), NowMs(), Limit())) return;
                tabs_.SleepTab(tab, state);
            });
        });
    }
}
