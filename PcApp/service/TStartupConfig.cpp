/*
 * Runs the start-up exchange with the service: a login, then the site lists, then the
 * configuration, each through Retry with up to three attempts, and condenses what came back into
 * one TStartupResult. TState is shared between the object and the worker that Begin starts. It
 * carries the closing flag, the condition variable that cuts retry pauses short, and the client
 * whose request is in flight so Close can abort it. The worker posts its results only while
 * holding the state's lock, and only if Close has not run.
 */
#include "service/TStartupConfig.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/Log.h"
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
        // The predicate ends the wait early once Close sets closing and notifies, and ignores
        // spurious wake-ups.
        wake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return closing; });
        return !closing;
    }
    void Use(TBaseApi* api) {
        std::lock_guard<std::mutex> guard(lock);
        current = api;
    }
};

namespace {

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
    // Done under the lock, so the client that Retry registered cannot be cleared between this test
    // and the Abort call.
    if (state_->current) state_->current->Abort();
    state_->wake.notify_all();
}

namespace {

enum class TTry { Done, Failed, Closing };

// What a failure says in the log: its first line, short, without the reply's control bytes.
std::string Summary(const std::string& failure) {
    // Example: a 300-byte reply with a newline at byte 10 is logged as its first 160 bytes, with
    // that newline turned into a space.
    std::string text = failure.substr(0, 160);
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return text;
}

// Up to three tries of one request, paused between. A request that keeps failing is logged
// once, whatever its tries said.
template <typename TRequest>
TTry Retry(TStartupConfig::TState& state, TBaseApi& api, int pauseMs, const char* what,
           const TRequest& request) {
    std::string failure;
    // Attempt 0 runs at once; attempts 1 and 2 each wait pauseMs first, so a request that always
    // fails spends two pauses before being given up. Only ServiceError is caught, and the failure
    // logged is the last attempt's.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (state.Closing()) return TTry::Closing;
        if (attempt > 0 && !state.Pause(pauseMs)) return TTry::Closing;
        // Registered so Close can abort this request, and cleared right after, whether or not it
        // succeeded.
        state.Use(&api);
        bool done = false;
        try {
            done = request();
            if (!done) failure = "an empty answer";
        } catch (const ServiceError& error) {
            failure = error.what();
        }
        state.Use(nullptr);
        if (done) return TTry::Done;
    }
    WriteLog(std::string("service: ") + what + " failed, going on without it: " + Summary(failure));
    return TTry::Failed;
}

TStartupResult RunService(TStartupConfig::TState& state, int retryPauseMs) {
    const TAppSettings& settings = state.settings;
    TStartupResult result;

    TBaseApi login;
    login.Configure(settings);
    TTry loggedIn = TTry::Failed;
    if (login.AddressAllowed()) {
        loggedIn = Retry(state, login, retryPauseMs, "the login", [&] {
            result.token = login.RequestToken(
                settings.Value("ServiceClientId"), settings.Value("ServiceClientSecret"),
                settings.Value("ServiceUserName"), settings.Value("ServicePassword"),
                settings.Value("ServiceUserType"));
            return result.token && !result.token->AccessToken.empty();
        });
    } else {
        WriteLog(
            "service: the address is not https and ServiceAllowPlainHttp is off; "
            "going on without the service");
    }
    // A close during the login yields a default result, with outcome Stopped and nothing else
    // filled.
    if (loggedIn == TTry::Closing) return TStartupResult{};
    // Offline still gets a start page and the built-in configuration text, so Begin also posts
    // WM_SERVICE_CONFIG in this case.
    if (loggedIn == TTry::Failed) {
        result.outcome = TStartupResult::TOutcome::Offline;
        result.startPageUrl = settings.Value("NavigationHomeUrl");
        result.gamePageUrl = "about:blank";
        result.configText = TServiceConfig::DefaultText(settings);
        return result;
    }

    TUserApi api;
    api.Configure(settings);
    api.Token = result.token;
    const TTry lists = Retry(state, api, retryPauseMs, "the site lists", [&] {
        result.domainLists = api.Call("GeneralApi", "GetDomain", {});
        // haveDomainLists becomes true only when GetDomain returned without throwing; a failure
        // here is logged and start-up goes on to the configuration.
        return result.haveDomainLists = true;
    });
    if (lists == TTry::Closing) return TStartupResult{};

    nlohmann::json config;
    const TTry configured = Retry(state, api, retryPauseMs, "the configuration", [&] {
        config = api.Call("GeneralApi", "GetConfig", {});
        return true;
    });
    if (configured == TTry::Closing) return TStartupResult{};
    // Without a configuration, configText stays empty and refreshFavBar false, so Begin posts only
    // WM_SERVICE_RESULT.
    if (configured == TTry::Failed) {
        result.outcome = TStartupResult::TOutcome::OnlineWithoutConfig;
        return result;
    }
    // A reply that is not an object reads as an empty one: the start page becomes about:blank and
    // both lists stay empty.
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
        // Holding the lock across the posts means a Close either comes first and nothing is
        // posted, or waits until all messages are out.
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->closing) return;
        const bool refresh = result.refreshFavBar;
        // Taken before result is moved into WM_SERVICE_RESULT's payload.
        std::string text = result.configText;
        target.PostWith(WM_SERVICE_RESULT, std::move(result));
        if (refresh) target.Post(WM_REFRESH_FAV_BAR);
        if (!text.empty()) target.PostWith(WM_SERVICE_CONFIG, std::move(text));
    }).detach();
}
