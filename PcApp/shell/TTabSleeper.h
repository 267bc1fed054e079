#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class TTabsModel;
struct TBrowserTab;

// Puts background tabs to sleep: a tab not shown for the set time gives up its engine view
// (and the memory of its renderer) and keeps its address, title, icon and back/forward list;
// showing it loads it again where it was. A tab that is loading, shows the developer tools,
// belongs to a page's window, plays sound or video or holds typed form text stays awake, and
// nothing sleeps while a dialog is open.
class TTabSleeper : public QObject {
public:
    // ready: whether the window has started (nothing sleeps before).
    TTabSleeper(TTabsModel& tabs, std::function<bool()> ready);

    // How long a tab may stay unshown (ms); 0 or less is never. The main window reads the
    // setting; tests shorten it.
    std::function<int64_t()> SleepAfterMs;
    std::function<int64_t()> NowMs;
    QTimer& Timer() { return timer_; }

    // Whether a tab may be asked at all: the page decides the rest (AskPageState).
    static bool MaySleep(const TBrowserTab& tab, bool shown, int64_t nowMs, int64_t sleepAfterMs);
    // One round over the tabs.
    void Check();

private:
    int64_t Limit() const;

    TTabsModel& tabs_;
    std::function<bool()> ready_;
    QTimer timer_;
};
