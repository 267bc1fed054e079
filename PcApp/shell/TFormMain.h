#pragma once

#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/TBrowserServices.h"
#include "shell/TBrowserTab.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"

class QLabel;
class QPushButton;
class TAddressSuggestions;
class TPageDialogs;
class TPageMenu;
class TPopupBlocker;
class TPopups;
class TStartPage;
class TToolsBar;
class TBrowserMenu;
class THotKeys;
class TWindowFrame;
class TPagePrinter;
class TPageSaver;
class TSwitchSuggestion;
class TEnginePanel;
class TFavoritesCommands;
class TTabSleeper;
class TZoom;
class TPageEncoding;
class TFindInPage;
class TSkins;
class TDataWindows;
class TSiteWarning;
class TTabHistory;
class TClosedTabs;
class TFavIconDownload;
class TFrameBrowser1;
class TQtMessageTarget;
class TTabSheet;
struct TMessage;

// A main window of the browser: its layout, the features it makes and wires to its tabs model,
// and the hub its parts post their messages to. Its tabs are the tabs model's; what the windows
// share (the stores, the downloads, the service's answers) the process's services hold.
class TFormMain : public QMainWindow, public TWindowCommands, private TTabsObserver {
public:
    // The first window of a process starts the services; any later one opens addresses, or the
    // home page when none is given.
    TFormMain(TBrowserServices& services, std::vector<std::string> addresses);
    ~TFormMain() override;

    // TWindowCommands.
    QMainWindow& Window() override { return *this; }
    TFrameBrowser1* Frame() const override { return frame_; }
    void OpenInNewTab(const std::string& url, int engine) override;
    void OpenInBackgroundTab(const std::string& url) override;
    // Ctrl+T, "+", Ctrl+Enter: the tab comes to front although Ctrl is held, so that what is
    // typed next goes into it.
    void OpenInForegroundTab(const std::string& url) override;
    TBrowserTab* NewTabForWindow(TEngineView::TKind kind, const std::string& url,
                                 bool activate) override;
    void NavigateCurrent(const std::string& address) override;
    void NewWindow(const std::string& url = std::string()) override;
    void SwitchEngine(bool remember = true) override;
    void ToggleDevTools() override;
    // "选项": the options tab, made once and activated after that.
    void OpenOptions() override;
    // iconUrl is the icon the page links, "" for the site's favicon.ico; WM_FAVICON_READY
    // follows.
    void RequestFavIcon(const std::string& url, const std::string& iconUrl, const std::string& file,
                        bool forTab) override;
    bool IsStartPage(const std::string& url) const override;
    bool CtrlHeld() const override { return CtrlDown && CtrlDown(); }

    // The process's services, and the window's tabs.
    TBrowserServices& Services() const { return services_; }
    TTabsModel& Tabs() const { return *tabs_; }
    TTabSleeper* Sleeper() const { return sleeper_.get(); }
    TZoom* Zoom() const { return zoom_.get(); }
    TPageEncoding* PageEncoding() const { return pageEncoding_.get(); }
    TFindInPage* FindInPage() const { return findInPage_.get(); }
    TSkins* Skins() const { return skins_.get(); }
    TPageSaver* PageSaver() const { return pageSaver_.get(); }
    TSwitchSuggestion* SwitchSuggestion() const { return switchSuggestion_.get(); }
    TPopupBlocker* PopupBlocker() const { return popupBlocker_.get(); }
    TEnginePanel* EnginePanel() const { return enginePanel_.get(); }
    TPagePrinter* PagePrinter() const { return pagePrinter_.get(); }
    TClosedTabs* ClosedTabs() const { return closedTabs_.get(); }
    // Makes the windows "新建窗口" opens in this process: maximised, and gone once closed.
    static void OpenWindowsWith(TBrowserServices& services);

    // Address bar.
    // Shows an address in the field, except over text the user is typing there (unless
    // forced, as on a tab change).
    void ShowAddress(const std::string& address, bool force = false);
    // The padlock beside the address, from what the current tab's engine verified.
    void ShowPadlock();
    void Suggest(const QString& text);
    void GoHome();

    // Session: the last session reopened.
    void RestoreSession();
    // The answer to the offer of the last session ("是" restores it).
    void AnswerSessionOffer(bool restore);
    // Opens addresses handed over by a later launch, in this window.
    void OpenHandedOver(const std::vector<std::string>& addresses);

    // Takes the current tab to another window (nullptr: a new one), back/forward list and all.
    void MoveActiveTabTo(TFormMain* target);
    void AdoptTab(const TMovedTab& moved);

    TFavoritesCommands* Favorites() const { return favoritesCommands_.get(); }
    QWidget* PanelConfirm() const { return panelConfirm_; }
    QListWidget* HistoryList() const;
    TPageMenu* PageMenu() const { return pageMenu_.get(); }
    TToolsBar* ToolsBar() const { return toolsBar_.get(); }
    TBrowserMenu* BrowserMenu() const { return browserMenu_.get(); }
    TDataWindows* DataWindows() const { return dataWindows_.get(); }
    bool IsClosing() const { return tabs_->IsClosing(); }
    bool StartupDone() const { return startupDone_; }
    bool ServiceConfigApplied() const { return answers_.configApplied; }

    // Whether Ctrl is held when a tab opens (tests hold it without a keyboard).
    std::function<bool()> CtrlDown;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void HandleMessage(TMessage& message);
    void StartupPhase2();
    void ApplyServiceResult(TMessage& message);
    void ApplyServiceConfig(const std::string& text);
    // What the service's configuration shows in this window.
    void ShowServiceConfig();
    // The start page, or the home page when the user set one.
    void OpenHomeTab();
    void ShutDown();
    // RegisterBossKey: the stored boss key grabbed; the user is told when it cannot be had.
    void RegisterBossKey();

    // Tabs.
    void UpdateTabWidths();
    void PlaceNewTabButton();
    void PageControl1Change();
    void OpenTab(const std::string& url, int engine, bool activate);

    // What the tabs tell the window (TTabsObserver).
    void ViewMade(TTabSheet& sheet, TEngineView& view) override;
    void Activated() override { PageControl1Change(); }
    void StripChanged() override;
    void SessionChanged() override;
    void AddressChanged(TBrowserTab& tab, const std::string& url) override;
    void TitleChanged(TBrowserTab& tab, const std::string& title) override;
    void LoadingChanged(TBrowserTab& tab, bool loaded) override;
    void ListsChanged(TBrowserTab& tab) override;
    void EngineChanged(TBrowserTab& tab) override;
    void Closing(TBrowserTab& tab) override;
    void Closed(const std::string& title, const std::string& address) override;
    void LastTabClosing() override { close(); }
    // Onto the window under that point, else into a new window.
    void DetachRequested(const QPoint& globalPos) override;

    void UpdateNavigationButtons();
    void SetKernelIcon(int engine);

    // Address bar and the rest of the window.
    void UpdateSiteIdentity(TBrowserTab* record);
    void EditUrlKeyUp(int key);
    void EditUrlEnter(Qt::KeyboardModifiers modifiers);
    void Search();
    // The chosen search engine's icon and name beside the search box.
    void ShowSearchEngine();
    // What typed text opens: an address as it stands, other words as a search.
    std::string TypedTarget(const std::string& text) const;
    void WriteOwnStartPage();
    void OfferSession();
    void PlaceSessionOffer();
    // The first address loads, the others wait in tabs of their own until first shown.
    void OpenTabs(const std::vector<std::string>& list);
    static std::vector<std::string> GivenAddresses(const std::vector<std::string>& given);
    // The window's part of the end: the session, and what the last window does for the run.
    void CloseWindow();
    void ConnectControls();
    void UpdateCaption(const QString& pageTitle);

    TBrowserServices& services_;
    TShellContext& context_;
    TServiceAnswers& answers_;
    std::vector<std::string> addresses_;  // what this window opens first
    std::vector<TMovedTab> adopted_;      // tabs moved here before the window was ready
    bool first_;                          // the window that started the process
    TFrameBrowser1* frame_;
    QWidget* panelConfirm_;
    std::unique_ptr<TAddressSuggestions> suggestions_;
    std::unique_ptr<TPopups> popups_;
    std::unique_ptr<TPopupBlocker> popupBlocker_;
    std::unique_ptr<TPageDialogs> pageDialogs_;
    std::unique_ptr<TPageMenu> pageMenu_;
    std::unique_ptr<TStartPage> startPage_;
    std::string ownPagesUrl_;  // the start of every address of the browser's own pages
    std::unique_ptr<TToolsBar> toolsBar_;
    std::unique_ptr<TBrowserMenu> browserMenu_;
    std::unique_ptr<THotKeys> hotKeys_;
    std::unique_ptr<TWindowFrame> windowFrame_;
    std::unique_ptr<TPageSaver> pageSaver_;
    std::unique_ptr<TSwitchSuggestion> switchSuggestion_;
    std::unique_ptr<TEnginePanel> enginePanel_;
    std::unique_ptr<TPagePrinter> pagePrinter_;
    std::unique_ptr<TFavoritesCommands> favoritesCommands_;
    std::unique_ptr<TDataWindows> dataWindows_;
    std::unique_ptr<TZoom> zoom_;
    std::unique_ptr<TPageEncoding> pageEncoding_;
    std::unique_ptr<TFindInPage> findInPage_;
    std::unique_ptr<TSkins> skins_;
    std::unique_ptr<TTabSleeper> sleeper_;
    std::unique_ptr<TSiteWarning> siteWarning_;
    std::unique_ptr<TTabHistory> tabHistory_;
    std::unique_ptr<TClosedTabs> closedTabs_;
    std::unique_ptr<TQtMessageTarget> self_;
    std::unique_ptr<TFavIconDownload> favIcons_;

    std::unique_ptr<TTabsModel> tabs_;
    QTimer timerRefreshTab_;

    bool startupDone_ = false;
    bool focusAddressOnActivate_ = false;
    QPoint editUrlPress_;
    int editUrlClicks_ = 0;
};
