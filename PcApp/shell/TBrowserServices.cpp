/*
 * Holds the objects one browser process shares among its windows and brings them up in two steps.
 * The constructor makes the database object, config, domain auth and boss key. Begin starts the
 * start-up talk, whose hooks open the database and make the page log and session keeper.
 * StartPhase2 then makes the other stores and the download queue on that open database. The window
 * list and the activation order are kept apart: sessions read every window's tabs, while posts go
 * to the window last worked in.
 */
#include "shell/TBrowserServices.h"

#include <algorithm>

#include "common/FileUtils.h"
#include "common/Log.h"
#include "common/Messages.h"
#include "common/TextUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TDownloadQueue.h"
#include "service/ServiceToken.h"
#include "service/TDomainAuth.h"
#include "service/TStartupConfig.h"
#include "shell/TEngineView.h"
#include "shell/TSessionKeeper.h"
#include "shell/chrome/TBossKey.h"
#include "shell/page/TDownloadEntry.h"
#include "store/TConfig.h"
#include "store/TDb.h"
#include "store/TDomainKernel.h"
#include "store/TFavorites.h"
#include "store/THistory.h"
#include "store/TPageLog.h"
#include "store/TPopupSites.h"

TBrowserServices::TBrowserServices(TShellContext context) : context_(std::move(context)) {
    db_ = std::make_unique<TDb>();
    config_ = std::make_unique<TConfig>(*db_);
    domainAuth_ = std::make_unique<TDomainAuth>();
    bossKey_ = std::make_unique<TBossKey>();
}

TBrowserServices::~TBrowserServices() {
    bossKey_->Unregister();
    startup_.reset();
    // The index worker's stop callback reads this flag; joining before history_ goes keeps the
    // worker off a freed history.
    stopIndexBuilder_ = true;
    if (indexBuilder_.joinable()) indexBuilder_.join();
    // The stores go before the database.
    ServiceToken.reset();
    // downloadEntry_ holds downloads_, which holds queueTarget_, which holds queueInbox_, so they
    // go in this order.
    downloadEntry_.reset();
    downloads_.reset();
    queueTarget_.reset();
    queueInbox_.reset();
    session_.reset();
    config_.reset();
    kernels_.reset();
    history_.reset();
    favorites_.reset();
    pageLog_.reset();
    domainAuth_.reset();
    db_->Close();
}

void TBrowserServices::Begin(QWidget* firstWindow, TMessageTarget& target) {
    // Only the first call starts anything; Begun reports whether it has run.
    if (startup_) return;
    startupWindow_ = firstWindow;
    startup_ = std::make_unique<TStartupConfig>(context_.settings);
    const std::string pause = context_.settings.Value("ServiceRetryPauseMs");
    // Only a non-empty setting overrides the retry pause, taken from its leading digits.
    if (!pause.empty()) startup_->retryPauseMs = LeadingDigits(pause);
    TStartupConfig::THooks hooks;
    hooks.openDatabase = [this] {
        // A failed Prepare is only logged; the database is opened at its path regardless.
        if (!context_.profile.Prepare())
            WriteLog("the shipped database is missing: " + context_.profile.ShippedDatabasePath());
        db_->Open(context_.profile.DatabasePath());
        pageLog_ = std::make_unique<TPageLog>(*db_);
        // The session keeper reads every window's tabs through WindowTabs whenever it asks.
        session_ = std::make_unique<TSessionKeeper>(*pageLog_, [this] { return WindowTabs(); });
    };
    hooks.setDownloadFolder = [this] { ForceDirectories(context_.profile.downloadFolder); };
    hooks.loadConfig = [this] { config_->Load(); };
    // target is captured by reference, so it must live as long as the start-up talk; RemoveWindow
    // closes the talk when the first window goes.
    hooks.postPhase2 = [&target] { target.Post(WM_STARTUP_PHASE2); };
    startup_->Begin(hooks, target);
}

void TBrowserServices::StartPhase2() {
    // Phase2Done tests history_, so a second call returns here.
    if (Phase2Done()) return;
    // Before the first page asks for anything.
    if (context_.engines) context_.engines->SetProxy(config_->Proxy);
    kernels_ = std::make_unique<TDomainKernel>(*db_);
    history_ = std::make_unique<THistory>(*db_);
    // Only a history without its search index gets the worker, which uses it by raw pointer; the
    // destructor joins the worker before history_ is released.
    if (history_->NeedsSearchIndex()) {
        THistory* history = history_.get();
        indexBuilder_ = std::thread([this, history] {
            history->BuildSearchIndex([this] { return stopIndexBuilder_.load(); });
        });
    }
    favorites_ = std::make_unique<TFavorites>(*db_);
    popupSites_ = std::make_unique<TPopupSites>(*db_);
    queueInbox_ = std::make_unique<TMessageInbox>([this](TMessage& m) {
        // Messages that come before downloads_ exists are dropped.
        if (downloads_) downloads_->HandleMessage(m);
    });
    queueTarget_ = std::make_unique<TQtMessageTarget>(queueInbox_.get());
    // The queue posts its own work to queueTarget_ and what the user should see to whichever
    // window is active.
    downloads_ = std::make_unique<TDownloadQueue>(*db_, *queueTarget_, activeTarget_);
    downloads_->Options.connections = config_->DownloadConnections;
    downloadEntry_ = std::make_unique<TDownloadEntry>(
        [this] { return ActiveWindow(); }, activeTarget_, *downloads_, *config_, domainAuth_.get(),
        context_.profile.downloadFolder, context_.profile.programDir);
    downloadEntry_->OfferInterrupted();
}

void TBrowserServices::AddWindow(QWidget* window, std::function<std::vector<std::string>()> tabs) {
    windows_.push_back({window, std::move(tabs)});
    WindowActivated(window);
}

void TBrowserServices::RemoveWindow(QWidget* window) {
    // The first window may close while others stay and the service has not answered yet: its
    // answers would reach a window that is gone.
    if (startup_ && window == startupWindow_) {
        startup_->Close();
        startupWindow_ = nullptr;
    }
    windows_.erase(
        std::remove_if(windows_.begin(), windows_.end(),
                       [&](const TWindow& w) { return !w.window || w.window == window; }),
        windows_.end());
    activation_.erase(std::remove_if(activation_.begin(), activation_.end(),
                                     [&](const QPointer<QWidget>& w) { return !w || w == window; }),
                      activation_.end());
}

void TBrowserServices::WindowActivated(QWidget* window) {
    // Moves the window to the end, so each window is listed once and the last activated stands
    // last.
    activation_.erase(std::remove(activation_.begin(), activation_.end(), window),
                      activation_.end());
    activation_.emplace_back(window);
}

QWidget* TBrowserServices::ActiveWindow() const {
    // Walks from the most recently activated window, skipping any already destroyed.
    for (auto it = activation_.rbegin(); it != activation_.rend(); ++it)
        if (*it) return *it;
    return nullptr;
}

std::vector<std::vector<std::string>> TBrowserServices::WindowTabs() const {
    std::vector<std::vector<std::string>> windows;
    for (const TWindow& w : windows_) {
        if (!w.window) continue;
        std::vector<std::string> tabs = w.tabs();
        // Windows that are gone or have no tabs add no list; windows with {a, b}, {} and {c} give
        // {{a, b}, {c}}.
        if (!tabs.empty()) windows.push_back(std::move(tabs));
    }
    return windows;
}

void TBrowserServices::TActiveWindowTarget::Post(TMessage message) {
    // With no window left the message is dropped; otherwise a temporary Qt target for that window
    // posts it.
    if (QWidget* window = services_.ActiveWindow())
        TQtMessageTarget(window).Post(std::move(message));
}
