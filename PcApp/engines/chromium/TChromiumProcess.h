#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/TChildProcess.h"

class TCdpConnection;

// The browser's one Chromium process (Debian's chromium), with a profile folder of its own
// inside the browser's profile, driven over a private DevTools pipe, with the browser's bridge
// extension installed. Started with the browser and ended with it; started again when it dies.
// Whatever fails on the way is said in one sentence (Problem), never left as a blank tab.
class TChromiumProcess : public QObject {
public:
    struct TSettings {
        std::string program;      // Debian's chromium program
        std::string dataDir;      // Chromium's own profile folder
        std::string bridgeDir;    // where the bridge's files are written
        std::string cacheDir;     // its disk cache
        std::string windowClass;  // the class of its X windows, to find them by
        bool software = false;    // no graphics device: no GPU process work either
        // The developer port 9000 on 127.0.0.1, only when the user asked for it.
        bool remoteDebugging = false;
    };
    using TBridgeAnswer = std::function<void(const nlohmann::json& value, bool ok)>;

    explicit TChromiumProcess(TSettings settings);
    ~TChromiumProcess() override;

    void Start();
    bool Ready() const { return ready_; }
    // What went wrong starting it, in Chinese for the user; "" while nothing did.
    const std::string& Problem() const { return problem_; }
    pid_t Pid() const { return child_ ? child_->Pid() : -1; }
    const std::string& WindowClass() const { return settings_.windowClass; }
    const std::string& UserAgent() const { return userAgent_; }
    TCdpConnection* Cdp() const { return cdp_.get(); }

    // Runs an expression of the bridge in its worker, once it is ready; the answer is its
    // value (a promise awaited).
    void Bridge(const std::string& expression, TBridgeAnswer answer = nullptr);

    // Ready (again, after a restart), gone (Chromium died: the pages are gone with it), failed.
    std::function<void()> OnReady;
    std::function<void()> OnGone;
    std::function<void(const std::string& problem)> OnFailed;
    // Every protocol event but the bridge's own, and the bridge's reports.
    std::function<void(const std::string& method, const nlohmann::json& params,
                       const std::string& session)>
        OnEvent;
    std::function<void(const nlohmann::json& report)> OnBridgeReport;

private:
    void Boot();
    void AttachBridge(const std::string& targetId);
    void BridgeReady();
    void Event(const std::string& method, const nlohmann::json& params, const std::string& session);
    void Fail(const std::string& problem);
    void Ended();

    TSettings settings_;
    std::unique_ptr<TChildProcess> child_;
    std::unique_ptr<TCdpConnection> cdp_;
    std::string extensionId_;
    std::string bridgeSession_;
    std::string userAgent_;
    std::string problem_;
    bool ready_ = false;
    bool attaching_ = false;
    bool stopping_ = false;
    std::deque<int64_t> deaths_;  // when it died in the last minute (ms)
    struct TBridgeCall {
        std::string expression;
        TBridgeAnswer answer;
    };
    std::deque<TBridgeCall> waiting_;
};
