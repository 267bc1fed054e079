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
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common/FileUtils.h"
#include "common/Log.h"
#include "common/Messages.h"
#include "common/OwnPages.h"
#include "common/SystemIntegration.h"
#include "common/TextUtils.h"
#include "common/ui/ScreenUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TDownloadOffer.h"
#include "downloads/TDownloadQueue.h"
#include "downloads/TFavIconDownload.h"
#include "service/ServiceToken.h"
#include "service/TDomainAuth.h"
#include "service/TServiceConfig.h"
#include "service/TStartupConfig.h"
#include "shell/TAddressSuggestions.h"
#include "shell/TCommandLine.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TStartPage.h"
#include "shell/TTabSheet.h"
#include "shell/TTabSleeper.h"
#include "shell/TToolsBar.h"
#include "shell/TabStripLogic.h"
#include "shell/chrome/TBossKey.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/chrome/TDataWindows.h"
#include "shell/chrome/TEnginePanel.h"
#include "shell/chrome/TFavoritesCommands.h"
#include "shell/chrome/THotKeys.h"
#include "shell/chrome/TSkins.h"
#include "shell/chrome/TWindowFrame.h"
#include "shell/page/TDownloadEntry.h"
#include "shell/page/TFindInPage.h"
#include "shell/page/TPageDialogs.h"
#include "shell/page/TPageEncoding.h"
#include "shell/page/TPageMenu.h"
#include "shell/page/TPagePrinter.h"
#include "shell/page/TPageSaver.h"
#include "shell/page/TPopups.h"
#include "shell/page/TSiteWarning.h"
#include "shell/page/TSwitchSuggestion.h"
#include "shell/page/TZoom.h"
#include "store/TConfig.h"
#include "store/TDb.h"
#include "store/TDomainKernel.h"
#include "store/TFavorites.h"
#include "store/THistory.h"
#include "store/TPageLog.h"

namespace {

const char kProduct[] = "Quillmere";

}  // namespace

TFormMain::TFormMain(TShellContext context) : context_(std::move(context)) {
    CtrlDown = [] { return QGuiApplication::queryKeyboardModifiers() == Qt::ControlModifier; };
    self_ = std::make_unique<TQtMessageTarget>(this);
    invoker_ = std::make_unique<TQtMainThreadInvoker>();
    invokerTarget_ = std::make_unique<TQtMessageTarget>(invoker_.get());

    setWindowIcon(TShellImages::AppIcon());
    frame_ = new TFrameBrowser1(this);
    setCentralWidget(frame_);
    frame_->PageControl1Tabs->SetModel(this);

    // Panels over the pages: the session offer and the address suggestions.
    panelConfirm_ = new QFrame(this);
    panelConfirm_->setObjectName(QStringLiteral("PanelConfirm"));
    panelConfirm_->setStyleSheet(
        QStringLiteral("#PanelConfirm { background: #fff8e1; border-bottom: 1px solid #ffe082; }"));
    auto* confirm = new QHBoxLayout(panelConfirm_);
    confirm->setContentsMargins(10, 4, 10, 4);
    confirm->addWidget(new QLabel(QStringLiteral("是否恢复上次访问记录？"), panelConfirm_), 1);
    auto* yes = new QPushButton(QStringLiteral("是"), panelConfirm_);
    yes->setObjectName(QStringLiteral("bsSkinButtonYes"));
    auto* no = new QPushButton(QStringLiteral("否"), panelConfirm_);
    no->setObjectName(QStringLiteral("bsSkinButtonNo"));
    confirm->addWidget(yes);
    confirm->addWidget(no);
    panelConfirm_->hide();
    connect(yes, &QPushButton::clicked, this, [this] {
        RestoreSession();
        panelConfirm_->hide();
    });
    connect(no, &QPushButton::clicked, panelConfirm_, &QWidget::hide);
    suggestions_ = std::make_unique<TAddressSuggestions>(this);
    suggestions_->OnChosen = [this](const std::string& address) { NavigateCurrent(address); };
    popups_ = std::make_unique<TPopups>(*this);
    pageDialogs_ = std::make_unique<TPageDialogs>(*this);
    pageMenu_ = std::make_unique<TPageMenu>(*this);
    startPage_ = std::make_unique<TStartPage>(context_.profile.userDataDir + "pages/");
    ownPagesUrl_ = OwnPageAddress("");

    // The window's caption, size and place.
    setWindowTitle(QString("%1 %2").arg(kProduct, TCommandLine::kVersion));
    QApplication::setApplicationDisplayName(QString());
    setMinimumSize(640, 480);
    int screenWidth = 0;
    int screenHeight = 0;
    GetScreenResolution(screenWidth, screenHeight);
    resize(std::min(1280, std::max(screenWidth, 1024)),
           std::min(860, std::max(screenHeight - 40, 700)));
    move(std::abs(screenWidth - width()) / 2, std::abs(screenHeight - height()) / 2);

    // Page 0 parks engines; page 1 is the first spare page, shown as "新页面" until used.
    for (int i = 0; i < 2; ++i) {
        auto* sheet = new TTabSheet(1, frame_->PageControl1);
        frame_->PageControl1->addWidget(sheet);
        pages_.push_back(sheet);
        slots_.emplace_back();
    }
    pages_[1]->Caption = QStringLiteral("新页面");
    auto parking = std::make_unique<TBrowserTab>();
    parking->Sheet = pages_[0];
    tabMap_.emplace_back(1, std::move(parking));

    timerCloseTab1_.setSingleShot(true);
    timerCloseTab1_.setInterval(200);
    timerCloseTab2_.setSingleShot(true);
    timerCloseTab2_.setInterval(100);
    timerRefreshTab_.setInterval(250);
    connect(&timerCloseTab1_, &QTimer::timeout, this, [this] { CloseTabStep2(); });
    connect(&timerCloseTab2_, &QTimer::timeout, this, [this] { CloseTabStep3(); });
    connect(&timerRefreshTab_, &QTimer::timeout, this, [this] {
        frame_->PageControl1Tabs->update();
        if (loadingTabs_.size() <= 1) timerRefreshTab_.stop();
    });
    ConnectControls();
    toolsBar_ = std::make_unique<TToolsBar>(*this);
    siteWarning_ = std::make_unique<TSiteWarning>(context_.profile.userDataDir + "pages/");
    dataWindows_ = std::make_unique<TDataWindows>(*this);
    zoom_ = std::make_unique<TZoom>(*this);
    pageEncoding_ = std::make_unique<TPageEncoding>(*this);
    findInPage_ = std::make_unique<TFindInPage>(*this);
    skins_ = std::make_unique<TSkins>(*this);
    pageSaver_ = std::make_unique<TPageSaver>(*this);
    switchSuggestion_ = std::make_unique<TSwitchSuggestion>(*this);
    enginePanel_ = std::make_unique<TEnginePanel>(*this);
    pagePrinter_ = std::make_unique<TPagePrinter>(*this);
    browserMenu_ = std::make_unique<TBrowserMenu>(*this);
    hotKeys_ = std::make_unique<THotKeys>(*this);
    bossKey_ = std::make_unique<TBossKey>();
    windowFrame_ = std::make_unique<TWindowFrame>(*this);

    // The stores that exist from the start, then the start-up service configuration: the
    // local preparation here, the service talk on a worker.
    db_ = std::make_unique<TDb>();
    config_ = std::make_unique<TConfig>(*db_);
    pageLog_ = std::make_unique<TPageLog>(*db_);
    domainAuth_ = std::make_unique<TDomainAuth>();
    favIcons_ = std::make_unique<TFavIconDownload>(*self_);
    startup_ = std::make_unique<TStartupConfig>(context_.settings);
    const int pause = LeadingDigits(context_.settings.Value("ServiceRetryPauseMs"));
    if (!context_.settings.Value("ServiceRetryPauseMs").empty()) startup_->retryPauseMs = pause;
    TStartupConfig::THooks hooks;
    hooks.openDatabase = [this] {
        if (!context_.profile.Prepare())
            WriteLog("the shipped database is missing: " + context_.profile.ShippedDatabasePath());
        db_->Open(context_.profile.DatabasePath());
    };
    hooks.setDownloadFolder = [this] { ForceDirectories(context_.profile.downloadFolder); };
    hooks.loadConfig = [this] { config_->Load(); };
    hooks.postPhase2 = [this] { self_->Post(WM_STARTUP_PHASE2); };
    startup_->Begin(hooks, *self_);
}

TFormMain::~TFormMain() {
    if (!isClosing_) {
        isClosing_ = true;
        ShutDown();
    }
}

bool TFormMain::event(QEvent* e) {
    if (e->type() >= static_cast<QEvent::Type>(WM_HISTORY_LOADED) &&
        e->type() <= static_cast<QEvent::Type>(WM_SERVICE_RESULT)) {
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
    if (isClosing_) return;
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
        case WM_OPEN_IN_NEW_TAB:
            if (!isClosing_) {
                const auto* url = message.PayloadAs<std::string>();
                OpenInNewTab(url ? *url : std::string(), static_cast<int>(message.param));
            }
            break;
        case WM_CLOSE_TAB:
            CloseTabStep1(static_cast<int>(message.param));
            break;
        case WM_NEW_DOWNLOAD:
            if (const auto* offer = message.PayloadAs<TDownloadOffer>()) {
                if (downloadEntry_) downloadEntry_->NewDownload(*offer);
            }
            break;
        case WM_DOWNLOAD_FINISHED:
            if (const auto* row = message.PayloadAs<TDownloadInfo>(); row && downloadEntry_)
                downloadEntry_->Finished(*row);
            break;
        case WM_FAVICON_READY:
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

void TFormMain::NewWindow(const std::string& url) {
    // A second, independent browser; it shares only what is on disk, so it must use the same
    // profile as this one.
    QStringList arguments;
    if (!context_.profile.overrideFolder.empty())
        arguments << QStringLiteral("--profile")
                  << QString::fromStdString(context_.profile.overrideFolder);
    if (!url.empty()) arguments << QString::fromStdString(url);
    const QString program = QString::fromStdString(context_.profile.programDir + "Skerrow1");
    if (!QProcess::startDetached(program, arguments,
                                 QString::fromStdString(context_.profile.programDir))) {
        WriteLog("a new window cannot be started");
    }
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (!isClosing_) {
        isClosing_ = true;
        try {
            // The control being edited on the options page stores its value as it loses the
            // focus.
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            SaveSession();
            ShutDown();
        } catch (const std::exception& e) {
            WriteLog(std::string("Exception: ") + e.what());
        }
    }
    event->accept();
}

void TFormMain::ShutDown() {
    bossKey_->Unregister();
    startup_.reset();
    suggestions_->Hide();
    timerCloseTab1_.stop();
    timerCloseTab2_.stop();
    timerRefreshTab_.stop();
    if (dataWindows_ && startupDone_) dataWindows_->ClearAtExit();
    if (sleeper_) sleeper_->Timer().stop();
    stopIndexBuilder_ = true;
    if (indexBuilder_.joinable()) indexBuilder_.join();
    // Views go before their pages, the stores before the database.
    tabMap_.clear();
    ServiceToken.reset();
    favIcons_.reset();
    favoritesCommands_.reset();
    downloadEntry_.reset();
    downloads_.reset();
    queueTarget_.reset();
    queueInbox_.reset();
    config_.reset();
    kernels_.reset();
    history_.reset();
    favorites_.reset();
    pageLog_.reset();
    domainAuth_.reset();
    db_->Close();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    UpdateTabWidths();
    PlaceNewTabButton();
    if (panelConfirm_->isVisible()) panelConfirm_->setGeometry(0, 95, width(), 34);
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
    setWindowTitle(QString("%1 - %2 %3").arg(pageTitle, kProduct, TCommandLine::kVersion));
}
