#include "shell/TTabSleeper.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>

#include "shell/TBrowserTab.h"
#include "shell/TFormMain.h"
#include "shell/TTabSheet.h"

TTabSleeper::TTabSleeper(TFormMain& main) : QObject(&main), main_(main) {
    NowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    timer_.setInterval(30000);
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
    timer_.start();
}

bool TTabSleeper::MaySleep(const TBrowserTab& tab, bool shown, int64_t nowMs,
                           int64_t sleepAfterMs) {
    return sleepAfterMs > 0 && !shown && tab.Shown() && tab.PendingUrl.empty() && tab.Loaded == 1 &&
           !tab.IsPopupTab && !tab.DevTools && !tab.InDialog() && tab.Kernel != TBrowserTab::kOptions &&
           tab.LastShownMs > 0 && nowMs - tab.LastShownMs >= sleepAfterMs;
}

int64_t TTabSleeper::Limit() const {
    return SleepAfterMs ? SleepAfterMs() : 0;
}

void TTabSleeper::Check() {
    if (main_.IsClosing() || !main_.StartupDone()) return;
    const int64_t now = NowMs();
    const int64_t after = Limit();
    TBrowserTab* current = main_.CurrentTab();
    for (int page = 1; page < main_.PageCount() - 1; ++page) {
        TBrowserTab* tab = main_.TabById(main_.Page(page)->Tag);
        if (!tab) continue;
        // A tab counts as shown until now while it is shown, and from when it was first seen.
        if (tab == current || tab->LastShownMs == 0) tab->LastShownMs = now;
        if (!MaySleep(*tab, tab == current, now, after)) continue;
        TEngineView* view = tab->Shown();
        const int id = main_.Page(page)->Tag;
        view->AskPageState([this, id, view](const TPageState& state) {
            if (state.keepAwake) return;
            // Not inside the engine's own callback: the view goes.
            QTimer::singleShot(0, this, [this, id, view, state] {
                TBrowserTab* tab = main_.TabById(id);
                if (!tab || tab->Shown() != view || QApplication::activeModalWidget()) return;
                if (!MaySleep(*tab, tab == main_.CurrentTab(), NowMs(), Limit())) return;
                main_.SleepTab(tab, state);
            });
        });
    }
}
