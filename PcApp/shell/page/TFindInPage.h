#pragma once

#include <QPointer>

#include "tools/ui/TFormFindWebPage.h"

class QWidget;
class TTabsModel;

// "当前网页查找..." for both engines, and repeating the last search forwards and backwards. The
// last request is kept for the next opening of the window.
class TFindInPage {
public:
    // owner: the window the find bar shows in.
    TFindInPage(QWidget& owner, TTabsModel& tabs);
    ~TFindInPage();

    void Open();
    // WM_FIND_IN_PAGE: kept as the last request and run on the current tab.
    void Find(const TFindRequest& request);
    // F3 / Shift+F3: the last request again in that direction (opens the window without one).
    void Again(bool forward);
    // Esc (WM_STOP_FIND): the window closes and the page's marks go.
    void Stop();
    TFormFindWebPage* Window() const { return window_; }
    const TFindRequest& LastFindRequest() const { return last_; }

private:
    QWidget& owner_;
    TTabsModel& tabs_;
    TFindRequest last_;
    QPointer<TFormFindWebPage> window_;
};
