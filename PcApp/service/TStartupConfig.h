#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/TAppSettings.h"
#include "service/ServiceTypes.h"

class TMessageTarget;

// What the start-up talk with the service produced, applied by the main window on its thread.
struct TStartupResult {
    enum class TOutcome { Stopped, Online, OnlineWithoutConfig, Offline };
    TOutcome outcome = TOutcome::Stopped;
    std::shared_ptr<TToken> token;  // becomes ServiceToken
    bool haveDomainLists = false;
    nlohmann::json domainLists;  // the GetDomain result, for TDomainAuth
    std::string startPageUrl;
    std::string gamePageUrl;
    nlohmann::json fixedFavorites = nlohmann::json::array();
    nlohmann::json engineDomains = nlohmann::json::array();
    bool refreshFavBar = false;  // post WM_REFRESH_FAV_BAR
    std::string configText;      // WM_SERVICE_CONFIG's text; "" posts none
};

// The start-up service configuration: the local preparation on the UI thread, then the login,
// the site lists and the configuration on a worker, with the results posted back in order.
class TStartupConfig {
public:
    struct THooks {
        std::function<void()> openDatabase;
        std::function<void()> setDownloadFolder;
        std::function<void()> loadConfig;
        std::function<void()> postPhase2;
    };

    explicit TStartupConfig(TAppSettings settings);
    // Ends the procedure before any further request (and cuts the one in flight).
    ~TStartupConfig();

    // Runs the hooks in order on the calling thread, then the service talk on a worker that
    // posts to target: WM_SERVICE_RESULT (payload TStartupResult), WM_REFRESH_FAV_BAR when
    // online with a configuration, then WM_SERVICE_CONFIG (payload the configuration text).
    // Nothing is posted once Close() was called; the target must outlive this object.
    void Begin(const THooks& hooks, TMessageTarget& target);
    void Close();

    // The service talk itself, blocking; closing is tested before each login and site-list
    // attempt.
    TStartupResult Run();

    // The pause between failed attempts (1000 ms); tests shorten it.
    int retryPauseMs = 1000;

    struct TState;

private:
    std::shared_ptr<TState> state_;
};
