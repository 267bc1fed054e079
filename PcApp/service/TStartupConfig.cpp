#include "service/TStartupConfig.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/Messages.h"
#include "common/TMessageTarget.h"
#include "service/TBaseApi.h"
#include "service/TServiceConfig.h"

struct TStartupConfig::TState {
    TAppSettings settings;
    std::mutex lock;
    std::condition_variable wake;
    bool closing = false;
    TBaseApi* current = nullptr;  // the client with a request in flight

    bool Closing() {
        std::lock_guard<std::mutex> guard(lock);
        return closing;
    }
    // False when closing came during the pause.
    bool Pause(int ms) {
        std::unique_lock<std::mutex> guard(lock);
        wake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return closing; });
        return !closing;
    }
    void Use(TBaseApi* api) {
        std::lock_guard<std::mutex> guard(lock);
        current = api;
    }
};

namespace {

void Configure(TBaseApi& api, const TAppSettings& settings) {
    api.BaseUrl = settings.Value("ServiceBaseUrl");
    api.CaFile = settings.Value("ServiceCaFile");
}

nlohmann::json ArrayMember(const nlohmann::json& object, const char* name) {
    if (object.is_object()) {
        auto it = object.find(name);
        if (it != object.end() && it->is_array()) return *it;
    }
    return nlohmann::json::array();
}

std::string TextMember(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

TStartupConfig::TStartupConfig(TAppSettings settings) : state_(std::make_shared<TState>()) {
    state_->settings = std::move(settings);
}

TStartupConfig::~TStartupConfig() {
    Close();
}

void TStartupConfig::Close() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->closing = true;
    if (state_->current) state_->current->Abort();
    state_->wake.notify_all();
}

namespace {

TStartupResult RunService(TStartupConfig::TState& state, int retryPauseMs) {
    const TAppSettings& settings = state.settings;
    TStartupResult result;

    TBaseApi login;
    Configure(login, settings);
    bool loggedIn = false;
    for (int attempt = 0; attempt < 3 && !loggedIn; ++attempt) {
        if (state.Closing()) return result;
        state.Use(&login);
        try {
            auto token = login.RequestToken(
                settings.Value("ServiceClientId"), settings.Value("ServiceClientSecret"),
                settings.Value("ServiceUserName"), settings.Value("ServicePassword"),
                settings.Value("ServiceUserType"));
            result.token = token;
            loggedIn = token && !token->AccessToken.empty();
        } catch (const ServiceError&) {
        }
        state.Use(nullptr);
        if (!loggedIn && !state.Pause(retryPauseMs)) return result;
    }

    if (!loggedIn) {
        result.outcome = TStartupResult::TOutcome::Offline;
        result.startPageUrl = settings.Value("NavigationHomeUrl");
        result.gamePageUrl = "about:blank";
        result.configText = TServiceConfig::DefaultText(settings);
        return result;
    }

    TUserApi api;
    Configure(api, settings);
    api.Token = result.token;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (state.Closing()) return TStartupResult{};
        state.Use(&api);
        try {
            result.domainLists = api.Call("GeneralApi", "GetDomain", {});
            result.haveDomainLists = true;
        } catch (const ServiceError&) {
        }
        state.Use(nullptr);
        if (result.haveDomainLists) break;
        if (!state.Pause(retryPauseMs)) return TStartupResult{};
    }

    bool haveConfig = false;
    nlohmann::json config;
    for (int attempt = 0; attempt < 3 && !haveConfig; ++attempt) {
        state.Use(&api);
        try {
            config = api.Call("GeneralApi", "GetConfig", {});
            haveConfig = true;
        } catch (const ServiceError&) {
        }
        state.Use(nullptr);
        if (!haveConfig && !state.Pause(retryPauseMs)) return TStartupResult{};
    }
    if (!haveConfig) {
        result.outcome = TStartupResult::TOutcome::OnlineWithoutConfig;
        return result;
    }
    if (!config.is_object()) config = nlohmann::json::object();
    result.outcome = TStartupResult::TOutcome::Online;
    const std::string start = TextMember(config, "3");
    result.startPageUrl = start.empty() ? "about:blank" : start;
    result.gamePageUrl = TextMember(config, "5");
    result.fixedFavorites = ArrayMember(config, "fav_fix");
    result.engineDomains = ArrayMember(config, "domain");
    result.refreshFavBar = true;
    result.configText = config.dump();
    return result;
}

}  // namespace

TStartupResult TStartupConfig::Run() {
    return RunService(*state_, retryPauseMs);
}

void TStartupConfig::Begin(const THooks& hooks, TMessageTarget& target) {
    for (const auto* hook :
         {&hooks.openDatabase, &hooks.setDownloadFolder, &hooks.loadConfig, &hooks.postPhase2}) {
        if (*hook) (*hook)();
    }
    // The worker keeps the state alive; the object may go first (Close() then stops it).
    auto state = state_;
    const int pause = retryPauseMs;
    std::thread([state, pause, &target] {
        TStartupResult result = RunService(*state, pause);
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->closing) return;
        const bool refresh = result.refreshFavBar;
        std::string text = result.configText;
        target.PostWith(WM_SERVICE_RESULT, std::move(result));
        if (refresh) target.Post(WM_REFRESH_FAV_BAR);
        if (!text.empty()) target.PostWith(WM_SERVICE_CONFIG, std::move(text));
    }).detach();
}
