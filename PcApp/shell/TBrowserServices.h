#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/TAppSettings.h"
#include "common/TMessageTarget.h"
#include "common/TProfile.h"

class TBossKey;
class TConfig;
class TDb;
class TDomainAuth;
class TDomainKernel;
class TPopupSites;
class TDownloadEntry;
class TDownloadQueue;
class TEngineFactory;
class TFavorites;
class THistory;
class TPageLog;
class TQtMessageTarget;
class TSessionKeeper;
class TStartupConfig;

// What the program hands the browser: where its files are, its deployment settings, the
// engines to use and what the command line and the last run ask of the start.
struct TShellContext {
    TProfile profile;
    TAppSettings settings;
    TEngineFactory* engines = nullptr;
    bool restoreSession = false;  // reopen the last session at once instead of offering it
    bool lastRunCrashed = false;  // offer the last session whatever the start-up mode says
};

// What the service answered at start-up; every window of the process shows it.
struct TServiceAnswers {
    std::string startPageUrl;
    std::string gamePageUrl;
    nlohmann::json fixedFavorites = nlohmann::json::array();
    std::string adName;
    std::string adUrl;
    std::string hotWord;
    std::string hotWordUrl;
    bool configApplied = false;
};

// One per browser process, made before the first window and handed to every window: the
// profile and its store, the engines, the download queue, the boss key, what the service
// answered, and the windows themselves with the session that keeps them all.
class TBrowserServices {
public:
    explicit TBrowserServices(TShellContext context);
    ~TBrowserServices();

    // The start-up procedure, once for the process: the local preparation now, the service
    // talk on a worker that posts its answers to the first window (its target), until that
    // window is removed.
    void Begin(QWidget* firstWindow, TMessageTarget& target);
    bool Begun() const { return startup_ != nullptr; }
    // The stores and the downloads that wait for the database (start-up phase 2); once.
    void StartPhase2();
    bool Phase2Done() const { return history_ != nullptr; }

    // The windows, in the order they opened. tabs gives the addresses a window's session keeps.
    void AddWindow(QWidget* window, std::function<std::vector<std::string>()> tabs);
    void RemoveWindow(QWidget* window);
    void WindowActivated(QWidget* window);
    // The window the user last worked in, nullptr when none is left.
    QWidget* ActiveWindow() const;
    int WindowCount() const { return static_cast<int>(windows_.size()); }
    // The addresses of every window's tabs, window by window.
    std::vector<std::vector<std::string>> WindowTabs() const;
    // Opens another window with these addresses (none: the home page) and gives it; set by
    // whoever makes the windows of this process.
    std::function<QWidget*(const std::vector<std::string>& addresses)> OpenWindow;

    TShellContext& Context() { return context_; }
    TServiceAnswers& Answers() { return answers_; }
    TDb& Db() const { return *db_; }
    TConfig* Config() const { return config_.get(); }
    TPageLog* PageLog() const { return pageLog_.get(); }
    TDomainAuth* DomainAuth() const { return domainAuth_.get(); }
    TDomainKernel* Kernels() const { return kernels_.get(); }
    THistory* History() const { return history_.get(); }
    TFavorites* Favorites() const { return favorites_.get(); }
    TPopupSites* PopupSites() const { return popupSites_.get(); }
    TDownloadQueue* DownloadQueue() const { return downloads_.get(); }
    TDownloadEntry* Downloads() const { return downloadEntry_.get(); }
    TBossKey& BossKey() const { return *bossKey_; }
    // nullptr until the database is open.
    TSessionKeeper* Session() const { return session_.get(); }

private:
    // Posts to the window the user last worked in.
    class TActiveWindowTarget : public TMessageTarget {
    public:
        explicit TActiveWindowTarget(const TBrowserServices& services) : services_(services) {}
        using TMessageTarget::Post;
        void Post(TMessage message) override;

    private:
        const TBrowserServices& services_;
    };
    struct TWindow {
        QPointer<QWidget> window;
        std::function<std::vector<std::string>()> tabs;
    };

    TShellContext context_;
    TServiceAnswers answers_;
    TActiveWindowTarget activeTarget_{*this};
    std::vector<TWindow> windows_;
    std::vector<QPointer<QWidget>> activation_;  // the last activated last

    std::unique_ptr<TDb> db_;
    std::unique_ptr<TConfig> config_;
    std::unique_ptr<TPageLog> pageLog_;
    std::unique_ptr<TSessionKeeper> session_;
    std::unique_ptr<TDomainAuth> domainAuth_;
    std::unique_ptr<TBossKey> bossKey_;
    std::unique_ptr<TStartupConfig> startup_;
    QWidget* startupWindow_ = nullptr;  // the window the service talk answers
    std::unique_ptr<TDomainKernel> kernels_;
    std::unique_ptr<THistory> history_;
    // Builds the history's search index of an older profile while the browser runs.
    std::thread indexBuilder_;
    std::atomic<bool> stopIndexBuilder_{false};
    std::unique_ptr<TFavorites> favorites_;
    std::unique_ptr<TPopupSites> popupSites_;
    std::unique_ptr<QObject> queueInbox_;
    std::unique_ptr<TQtMessageTarget> queueTarget_;
    std::unique_ptr<TDownloadQueue> downloads_;
    std::unique_ptr<TDownloadEntry> downloadEntry_;
};
