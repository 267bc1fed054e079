// The main window: creation, the message hub and shutdown. Start-up phase 2, tabs, engines,
// the address bar and the session live in TFormMainStartup.cpp, TFormMainTabs.cpp,
// TFormMainEngines.cpp, TFormMainAddress.cpp and TFormMainSession.cpp.
#include "shell/TFormMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common/Log.h"
#include "common/Messages.h"
#include "common/OwnPages.h"
#include "common/SystemIntegration.h"
#include "common/TextUtils.h"
#include "common/ui/LightColors.h"
#include "common/ui/ScreenUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TDownloadOffer.h"
#include "downloads/TDownloadQueue.h"
#include "downloads/TFavIconDownload.h"
#include "service/TDomainAuth.h"
#include "shell/TAddressSuggestions.h"
#include "shell/TCommandLine.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TStartPage.h"
#include "shell/TTabSheet.h"
#include "shell/TTabSleeper.h"
#include "shell/TToolsBar.h"
#include "shell/TabStripLogic.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/chrome/TDataWindows.h"
#include "shell/chrome/TEnginePanel.h"
#include "shell/chrome/TFavoritesCommands.h"
#include "shell/chrome/THotKeys.h"
#include "shell/chrome/TSkins.h"
#include "shell/chrome/TWindowFrame.h"
#include "shell/page/TClosedTabs.h"
#include "shell/page/TDownloadEntry.h"
#include "shell/page/TFindInPage.h"
#include "shell/page/TPageDialogs.h"
#include "shell/page/TPageEncoding.h"
#include "shell/page/TPageMenu.h"
#include "shell/page/TPagePrinter.h"
#include "shell/page/TPageSaver.h"
#include "shell/page/TPopupBlocker.h"
#include "shell/page/TPopups.h"
#include "shell/page/TSiteWarning.h"
#include "shell/page/TSwitchSuggestion.h"
#include "shell/page/TTabHistory.h"
#include "shell/page/TZoom.h"
#include "store/TConfig.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"

namespace {

// The product name leads the caption: it stands alone with the version while the window is new,
// and follows the page title once UpdateCaption sets one.
const char kProduct[] = "Quillmere";

}  // namespace

// first_ is read from Begun() before this window can call Begin, so only the window built while
// the services have not yet begun starts them.
TFormMain::TFormMain(TBrowserServices& services, std::vector<std::string> addresses)
    : services_(services),
      context_(services.Context()),
      answers_(services.Answers()),
      addresses_(std::move(addresses)),
      first_(!services.Begun()) {
    // The test is equality, so Ctrl+Shift or Ctrl+Alt counts as not held; only Ctrl alone does.
    CtrlDown = [] { return QGuiApplication::queryKeyboardModifiers() == Qt::ControlModifier; };
    // The message target comes before the parts that post through it: favIcons_, Begin and the
    // phase-2 post all take *self_.
    self_ = std::make_unique<TQtMessageTarget>(this);

    setWindowIcon(TShellImages::AppIcon());
    // The skins are light colours: the window's texts are dark under any desktop theme.
    UseLightColors(this);
    frame_ = new TFrameBrowser1(this);
    setCentralWidget(frame_);
    // The tabs model works on the frame's page control, so the frame has to be the central widget
    // first.
    tabs_ = std::make_unique<TTabsModel>(services_, *frame_->PageControl1);
    tabs_->IsStartPage = [this](const std::string& url) { return IsStartPage(url); };
    tabs_->AddObserver(this);
    // The strip gets the model only after the window observes it, so no strip change goes unseen
    // by the window.
    frame_->PageControl1Tabs->SetModel(tabs_.get());

    // Panels over the pages: the session offer and the address suggestions.
    panelConfirm_ = new QFrame(this);
    panelConfirm_->setObjectName(QStringLiteral("PanelConfirm"));
    panelConfirm_->setStyleSheet(
        QStringLiteral("#PanelConfirm { background: #fff8e1; border-bottom: 1px solid #ffe082; }"));
    auto* confirm = new QHBoxLayout(panelConfirm_);
    confirm->setContentsMargins(10, 4, 10, 4);
    // The stretch of 1 gives the question all spare width and pushes the two buttons to the right
    // edge.
    confirm->addWidget(new QLabel(QStringLiteral("是否恢复上次访问记录？"), panelConfirm_), 1);
    auto* yes = new QPushButton(QStringLiteral("是"), panelConfirm_);
    yes->setObjectName(QStringLiteral("bsSkinButtonYes"));
    auto* no = new QPushButton(QStringLiteral("否"), panelConfirm_);
    no->setObjectName(QStringLiteral("bsSkinButtonNo"));
    confirm->addWidget(yes);
    confirm->addWidget(no);
    // Hidden at first; resizeEvent re-places it only while it is visible.
    panelConfirm_->hide();
    connect(yes, &QPushButton::clicked, this, [this] { AnswerSessionOffer(true); });
    connect(no, &QPushButton::clicked, this, [this] { AnswerSessionOffer(false); });
    suggestions_ = std::make_unique<TAddressSuggestions>(this);
    suggestions_->OnChosen = [this](const std::string& address) { NavigateCurrent(address); };
    popups_ = std::make_unique<TPopups>(*this, *tabs_);
    // The blocker reads the popup sites and the config through lambdas at each call, so filtering
    // is off whenever there is no config yet.
    popupBlocker_ = std::make_unique<TPopupBlocker>(
        [this] { return services_.PopupSites(); },
        TPopupBlocker::THooks{
            [this] { return services_.Config() && services_.Config()->FilterPopups; },
            [this](const std::string& url) { OpenInNewTab(url, 0); },
            [this](QWidget* sheet) {
                auto* page = dynamic_cast<TTabSheet*>(sheet);
                TBrowserTab* tab = page ? tabs_->TabById(page->Tag) : nullptr;
                // The sheet's Tag is looked up as a tab id and accepted only if that tab still
                // owns this very sheet and shows a view.
                if (tab && tab->Sheet == page && tab->Shown()) tab->Shown()->SetPopupsAllowed(true);
            }});
    pageDialogs_ = std::make_unique<TPageDialogs>(*this, *tabs_);
    // History is fetched when a closed tab is asked for, not now, so a store the services set up
    // later is still found.
    closedTabs_ =
        std::make_unique<TClosedTabs>([this] { return services_.History(); },
                                      [this](const std::string& url) { OpenInNewTab(url, 0); });
    tabHistory_ =
        std::make_unique<TTabHistory>([this](TBrowserTab& tab, const std::string& address) {
            tabs_->ShowOtherView(&tab, address);
        });
    pageSaver_ = std::make_unique<TPageSaver>(*this, *tabs_, context_.profile.downloadFolder);
    // The page menu holds references to the tab history and the page saver, so both must be built
    // before it.
    pageMenu_ = std::make_unique<TPageMenu>(*this, *tabs_, *tabHistory_, *pageSaver_);
    startPage_ = std::make_unique<TStartPage>(context_.profile.userDataDir + "pages/");
    // With an empty page name this gives the common start of every own-page address, which
    // IsStartPage and similar checks can compare against.
    ownPagesUrl_ = OwnPageAddress("");

    // The window's caption, size and place.
    setWindowTitle(QString("%1 %2").arg(kProduct, TCommandLine::kVersion));
    // An empty display name keeps Qt from adding an application name to the captions set here.
    QApplication::setApplicationDisplayName(QString());
    setMinimumSize(640, 480);
    int screenWidth = 0;
    int screenHeight = 0;
    GetScreenResolution(screenWidth, screenHeight);
    // On a 1920×1080 screen this gives 1280×860; on 800×600 it gives 1024×700, larger than the
    // screen.
    resize(std::min(1280, std::max(screenWidth, 1024)),
           std::min(860, std::max(screenHeight - 40, 700)));
    // abs keeps the offset positive when the window is larger than the screen: on 800×600 the
    // window goes to (112, 50) instead of a negative place.
    move(std::abs(screenWidth - width()) / 2, std::abs(screenHeight - height()) / 2);

    // While pages load, the strip is repainted four times a second; the timer stops itself once at
    // most one tab is loading.
    timerRefreshTab_.setInterval(250);
    connect(&timerRefreshTab_, &QTimer::timeout, this, [this] {
        frame_->PageControl1Tabs->update();
        if (tabs_->LoadingCount() <= 1) timerRefreshTab_.stop();
    });
    ConnectControls();
    toolsBar_ = std::make_unique<TToolsBar>(*this, *tabs_, services_, *pageDialogs_);
    siteWarning_ = std::make_unique<TSiteWarning>(context_.profile.userDataDir + "pages/");
    dataWindows_ = std::make_unique<TDataWindows>(*this, services_);
    zoom_ = std::make_unique<TZoom>(*this, *tabs_);
    pageEncoding_ = std::make_unique<TPageEncoding>(*this, *tabs_);
    findInPage_ = std::make_unique<TFindInPage>(*this, *tabs_);
    skins_ = std::make_unique<TSkins>(*this, services_);
    switchSuggestion_ = std::make_unique<TSwitchSuggestion>(*this, *tabs_);
    enginePanel_ = std::make_unique<TEnginePanel>(*this, *tabs_, services_);
    pagePrinter_ = std::make_unique<TPagePrinter>(*this, *tabs_);
    browserMenu_ = std::make_unique<TBrowserMenu>(
        *this, services_,
        TBrowserMenu::TParts{*pageSaver_, *pagePrinter_, *zoom_, *pageEncoding_, *skins_,
                             *findInPage_, *dataWindows_});
    // favoritesCommands_ is still null here, so the hot keys get a getter that is read at key
    // time, not a reference.
    hotKeys_ = std::make_unique<THotKeys>(
        *this, *tabs_, services_,
        THotKeys::TParts{*zoom_, *dataWindows_, *findInPage_, *closedTabs_, *suggestions_,
                         *toolsBar_, [this] { return favoritesCommands_.get(); }});
    windowFrame_ = std::make_unique<TWindowFrame>(*this, *tabs_, services_, *skins_);

    favIcons_ = std::make_unique<TFavIconDownload>(*self_);
    // The services can ask each window for its session tabs at any time until RemoveWindow in
    // ShutDown.
    services_.AddWindow(this, [this] { return tabs_->SessionTabs(); });
    if (first_) {
        // The first window starts the process: the local preparation now, the service talk on
        // a worker that answers this window.
        services_.Begin(this, *self_);
    } else {
        // A later window runs phase 2 from the event loop, after the constructor has returned and
        // the window is fully built.
        self_->Post(WM_STARTUP_PHASE2);
    }
}

// When closeEvent has already shut the window down, IsClosing is true and the teardown is not
// repeated.
TFormMain::~TFormMain() {
    if (!IsClosing()) {
        tabs_->BeginClosing();
        ShutDown();
    }
}

bool TFormMain::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        services_.WindowActivated(this);
        if (focusAddressOnActivate_) {
            focusAddressOnActivate_ = false;
            // Deferred to the next loop turn with the edit as context, so the call is dropped if
            // the edit is destroyed first.
            QTimer::singleShot(0, frame_->EditUrl, [this] { frame_->EditUrl->setFocus(); });
        }
    }
    // Every event type from the first to the last window message is cast to a message event, so
    // the message ids must stay within one unbroken range.
    if (e->type() >= static_cast<QEvent::Type>(WM_HISTORY_LOADED) &&
        e->type() <= static_cast<QEvent::Type>(WM_SERVICE_RESULT)) {
        // A thrown exception is logged and the event still counts as handled, so it never reaches
        // QMainWindow.
        try {
            HandleMessage(static_cast<TQtMessageEvent*>(e)->Message());
        } catch (const std::exception& ex) {
            WriteLog(std::string("Exception: ") + ex.what());
        }
        return true;
    }
    return QMainWindow::event(e);
}

void TFormMain::HandleMessage(TMessage& message) {
    // Messages still under way when the window began closing find the stores gone.
    if (IsClosing()) return;
    switch (message.id) {
        case WM_STARTUP_PHASE2:
            StartupPhase2();
            break;
        case WM_SERVICE_RESULT:
            ApplyServiceResult(message);
            break;
        case WM_SERVICE_CONFIG:
            if (const auto* text = message.PayloadAs<std::string>()) ApplyServiceConfig(*text);
            break;
        case WM_OPEN_IN_NEW_TAB: {
            const auto* url = message.PayloadAs<std::string>();
            // A missing payload opens an empty address; param carries the engine.
            OpenInNewTab(url ? *url : std::string(), static_cast<int>(message.param));
            break;
        }
        case WM_NEW_DOWNLOAD:
            if (const auto* offer = message.PayloadAs<TDownloadOffer>()) {
                if (services_.Downloads()) services_.Downloads()->NewDownload(*offer);
            }
            break;
        case WM_DOWNLOAD_FINISHED:
            if (const auto* row = message.PayloadAs<TDownloadInfo>(); row && services_.Downloads())
                services_.Downloads()->Finished(*row);
            break;
        case WM_FAVICON_READY:
            // A nonzero param marks an icon for a tab, which shows on the strip's next paint;
            // otherwise it is for the favorites bar, if one exists.
            if (message.param) {
                frame_->PageControl1Tabs->update();
            } else if (favoritesCommands_) {
                favoritesCommands_->IconArrived();
            }
            break;
        case WM_REFRESH_FAV_BAR:
            if (favoritesCommands_) favoritesCommands_->Rebuild();
            break;
        case WM_SHOW_FAV_MANAGER:
            if (favoritesCommands_) favoritesCommands_->ShowManager();
            break;
        case WM_BOSS_KEY_CHANGED:
            RegisterBossKey();
            break;
        default:
            // The favorites bar, the download manager and the other windows that answer the
            // remaining messages come later; their messages are dropped until then.
            break;
    }
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // The close is ignored and tried again on the next loop turn, and this repeats until no page
    // dialog is open.
    if (!IsClosing() && pageDialogs_->AnyOpen()) {
        // The engines wait inside their dialogs' calls: the window goes once those returned.
        pageDialogs_->DismissAll();
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!IsClosing()) {
        // From here IsClosing is true, so HandleMessage drops late messages and the destructor
        // skips a second teardown.
        tabs_->BeginClosing();
        try {
            // The control being edited on the options page stores its value as it loses the
            // focus.
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            CloseWindow();
            // CloseWindow runs while the tabs still exist, so the session it writes still has
            // them; ShutDown clears them afterwards.
            ShutDown();
        } catch (const std::exception& e) {
            WriteLog(std::string("Exception: ") + e.what());
        }
    }
    // The close is accepted even when the shutdown threw, so the window never stays half torn
    // down.
    event->accept();
}

void TFormMain::ShutDown() {
    suggestions_->Hide();
    // Both timers stop before the tabs are cleared, so no tick works on tabs that are gone.
    timerRefreshTab_.stop();
    if (sleeper_) sleeper_->Timer().stop();
    // The window leaves the services before its tabs go, so the services no longer ask it for
    // session tabs.
    services_.RemoveWindow(this);
    // Views go before their pages.
    tabs_->Clear();
    // The icon downloads and the favorites go only after the tabs are cleared.
    favIcons_.reset();
    favoritesCommands_.reset();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The tab widths and the new-tab button depend on the window width, so both are redone on
    // every resize.
    UpdateTabWidths();
    PlaceNewTabButton();
    if (panelConfirm_->isVisible()) PlaceSessionOffer();
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Restore shows while the window is maximised, Max otherwise.
        frame_->ButtonRestore->setVisible(isMaximized());
        frame_->ButtonMax->setVisible(!isMaximized());
    }
}

void TFormMain::UpdateCaption(const QString& pageTitle) {
    // A page titled "News" gives "News - ", then the product name and the version.
    setWindowTitle(QString("%1 - %2 %3").arg(pageTitle, kProduct, TCommandLine::kVersion));
}
