#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/TBrowserTab.h"
#include "shell/TTabStrip.h"

class QStackedWidget;
class TBrowserServices;
class TMessageTarget;
class TTabSheet;
struct TMessage;

// What a window's tabs do, for whoever shows them or acts on pages. Every call comes after the
// model has done its part.
class TTabsObserver {
public:
    virtual ~TTabsObserver() = default;
    // A view was made for the tab on this page: the events the model does not keep itself
    // (dialogs, menus, downloads, pop-ups) are wired here.
    virtual void ViewMade(TTabSheet& /*sheet*/, TEngineView& /*view*/) {}
    // Another tab came to front, or the front one changed under the same index (a close).
    virtual void Activated() {}
    // Captions, icons, order or number of the tabs changed.
    virtual void StripChanged() {}
    // What the session keeps of the window changed.
    virtual void SessionChanged() {}
    virtual void AddressChanged(TBrowserTab& /*tab*/, const std::string& /*url*/) {}
    virtual void TitleChanged(TBrowserTab& /*tab*/, const std::string& /*title*/) {}
    // The shown view of the tab started or finished loading.
    virtual void LoadingChanged(TBrowserTab& /*tab*/, bool /*loaded*/) {}
    // The view the tab left reached its mark: its Back and Forward may go across now.
    virtual void ListsChanged(TBrowserTab& /*tab*/) {}
    // The tab shows its other engine now.
    virtual void EngineChanged(TBrowserTab& /*tab*/) {}
    // The tab goes; its page's dialogs end before its views.
    virtual void Closing(TBrowserTab& /*tab*/) {}
    // A tab the user closed went (one moved to another window does not count).
    virtual void Closed(const std::string& /*title*/, const std::string& /*address*/) {}
    // The last tab was asked to close: that is the window's end.
    virtual void LastTabClosing() {}
    // The front tab was dragged off the strip and let go at this point of the screen.
    virtual void DetachRequested(const QPoint& /*globalPos*/) {}
};

// The tabs of one window: their records and views, the page each sits on, the front one,
// opening, closing (in two timed steps), moving, sleeping and waking, the engine each shows and
// the switch between them, and what the session keeps of each. It holds no widget but the pages
// it puts the views on, in the host the window gives it, and tells its observers what changed.
class TTabsModel : public TTabStripModel {
public:
    TTabsModel(TBrowserServices& services, QStackedWidget& host);
    ~TTabsModel() override;

    void AddObserver(TTabsObserver* observer) { observers_.push_back(observer); }
    // Whether an address is one of the browser's own start pages (no page of the web).
    std::function<bool(const std::string&)> IsStartPage;

    // Queries.
    TTabSheet* Page(int index) const;
    int PageIndexOf(const TTabSheet* sheet) const;
    TBrowserTab* TabById(int id) const;
    TBrowserTab* CurrentTab() const;
    TBrowserTab* RecordOfView(const TEngineView* view) const;
    // The tab of the page while it still shows this view at this address (an answer that comes
    // later, from a page's renderer, is for it only then); nullptr once closing.
    TBrowserTab* TabShowing(const TTabSheet* sheet, const TEngineView* view,
                            const std::string& url) const;
    bool IsShownView(const TTabSheet* sheet, const TEngineView* view) const;
    const TTabSlot& Slot(int page) const { return slots_[static_cast<size_t>(page)]; }
    // The address a tab is at, loaded or waiting.
    std::string AddressOf(const TBrowserTab* record) const;
    // The engine an address opens in: its site's stored or forced choice, else Chromium.
    int EngineFor(const std::string& address) const;
    // The number of tabs loading now.
    int LoadingCount() const { return static_cast<int>(loadingTabs_.size()); }

    // Session records.
    bool IsPageOfTheWeb(const std::string& url) const;
    // The addresses this window's session keeps, tab by tab.
    std::vector<std::string> SessionTabs() const;

    // Opening. A tab opened for an address loads it in the engine given (0: its site's).
    TBrowserTab* Open(const std::string& url, int engine, bool activate);
    // A tab on the spare page showing a new view of the kind asked for (Chromium when the
    // compatibility engine cannot be had and fallBack allows it), nothing loaded, or nullptr.
    TBrowserTab* AddTab(TEngineView::TKind kind, const std::string& caption, bool activate,
                        bool fallBack);
    // A tab that gets its view when it is first shown (a restored or moved one).
    TBrowserTab* AddWaitingTab(const std::string& url);
    // A tab of the browser's own that shows this widget instead of a page (the options); the
    // slot says what the session keeps of it.
    TBrowserTab* AddWidgetTab(const QString& caption, QWidget* content, const TTabSlot& slot);
    // The page of the first tab whose slot holds this, or -1.
    int FindPage(const std::function<bool(const TTabSlot&)>& match) const;

    // Engines.
    // Shows the tab's other engine with the address loaded. Only the user's own switch
    // (remember) stores the choice for the site. False when the other engine cannot be had.
    bool SwitchEngineOf(TBrowserTab* record, const std::string& address, bool remember);
    // Shows the tab's other view as it stands (for its back/forward list), carrying the
    // cookies of the site at address.
    void ShowOtherView(TBrowserTab* record, const std::string& address);

    // The shown view stops loading, and the tab shows as loaded.
    void Stop(TBrowserTab& tab);

    // Sleep: releases a background tab's views; it keeps its address, title, icon and
    // back/forward list and loads again when shown.
    void SleepTab(TBrowserTab* record, const TPageState& state);

    // Closing: the close asked by message (WM_CLOSE_TAB), then the timed steps.
    void PostCloseTab(int page);
    void CloseTabStep1(int page);
    // From now on the window goes: no tab opens, no event of a view counts.
    void BeginClosing();
    bool IsClosing() const { return closing_; }
    // The views go, before their pages.
    void Clear();

    // The width of each tab as the window lays the strip out.
    void SetTabWidth(int width) { tabWidth_ = width; }

    // TTabStripModel.
    int PageCount() const override { return static_cast<int>(pages_.size()); }
    int ActivePageIndex() const override { return activePage_; }
    QString PageCaption(int page) const override;
    QPixmap PageIcon(int page) const override;
    int CurrentTabWidth() const override { return tabWidth_; }
    void ActivatePage(int page) override;
    void RequestCloseTab(int page) override { PostCloseTab(page); }
    void MoveActivePage(int to) override;
    void DetachActivePage(const QPoint& globalPos) override;

private:
    template <typename F>
    void Tell(F&& call) {
        for (TTabsObserver* observer : observers_) call(*observer);
    }
    void HandleMessage(TMessage& message);
    TTabSheet* AddSpareSheet();
    // A new view on the page, its tab-keeping events wired here, the rest by the observers.
    TEngineView* MakeView(TTabSheet* sheet, TEngineView::TKind kind);
    TBrowserTab* Keep(std::unique_ptr<TBrowserTab> record);
    void FrontChanged();
    void WakeTab(TBrowserTab* record);
    void LeaveView(TBrowserTab* record, TEngineView* from);
    void CloseTabStep2();
    void CloseTabStep3();
    void RemovePage(int index);
    void SessionChanged();
    void SetSlotUrl(const TTabSheet* sheet, const std::string& url);

    // What the views report about the tab they show.
    void ChromiumAddressChange(TTabSheet* sheet, const std::string& url);
    void TitleChange(TTabSheet* sheet, TEngineView* view, const std::string& title);
    void IeDocumentComplete(TTabSheet* sheet, const std::string& url);
    void SetLoadingState(TTabSheet* sheet, bool loaded);

    TBrowserServices& services_;
    QStackedWidget& host_;
    std::vector<TTabsObserver*> observers_;
    std::unique_ptr<QObject> inbox_;
    std::unique_ptr<TMessageTarget> self_;
    std::string ownPagesUrl_;  // the start of every address of the browser's own pages

    // Page 0 is the parking page, the last one the spare page.
    std::vector<TTabSheet*> pages_;
    std::vector<TTabSlot> slots_;
    int activePage_ = 0;
    std::vector<std::pair<int, std::unique_ptr<TBrowserTab>>> tabMap_;
    int tabCounter_ = 1;
    int tabWidth_ = 178;
    std::vector<QPointer<TTabSheet>> pendingClose_;
    QTimer timerCloseTab1_;
    QTimer timerCloseTab2_;
    std::vector<QPointer<TTabSheet>> loadingTabs_;
    bool closing_ = false;
};
