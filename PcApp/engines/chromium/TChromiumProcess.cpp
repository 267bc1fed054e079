/*
 * Runs one Chromium child and drives it with the DevTools protocol over a pair of pipes. Start
 * makes the pipes and the child. Boot loads the bridge extension and turns on target discovery.
 * Event attaches to that extension's service worker once it appears, and BridgeReady polls the
 * worker's start function until it returns the expected version. Only then is ready_ set, the
 * bridge calls queued in waiting_ sent and OnReady fired. When the pipe closes, Ended fires OnGone
 * and starts Chromium again after a short delay, unless too many deaths fell within the last
 * minute.
 */
#include "engines/chromium/TChromiumProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QTimer>

#include "common/BoundedJson.h"
#include "common/Log.h"
#include "engines/chromium/ChromiumBridge.h"
#include "engines/chromium/TCdpConnection.h"
#include "engines/shared/MessageFields.h"

using MessageFields::Int;
using MessageFields::Text;

namespace {

// A bridge that is not there by then will not come.
constexpr int kBridgeWaitMs = 20000;
// Chromium that dies this often in a minute is not started again.
constexpr int kRestartsPerMinute = 5;

}  // namespace

TChromiumProcess::TChromiumProcess(TSettings settings) : settings_(std::move(settings)) {}

// stopping_ is set first so an Ended reached during teardown does not schedule a restart; clearing
// OnClosed keeps the closing connection from calling back into this object.
TChromiumProcess::~TChromiumProcess() {
    stopping_ = true;
    if (cdp_) {
        cdp_->OnClosed = nullptr;
        // Chromium ends by itself when its pipe closes; it is made sure of below.
        cdp_.reset();
    }
    child_.reset();
}

// Only the first problem is kept, logged and reported; later ones are dropped until a successful
// bridge start clears problem_.
void TChromiumProcess::Fail(const std::string& problem) {
    if (!problem_.empty()) return;
    problem_ = problem;
    WriteLog("the Chromium engine: " + problem);
    if (OnFailed) OnFailed(problem);
}

void TChromiumProcess::Start() {
    // Per-run state is reset so that a restart waits for a fresh bridge; problem_ is left as it
    // is.
    ready_ = false;
    attaching_ = false;
    extensionId_.clear();
    bridgeSession_.clear();
    if (!ChromiumBridge::Write(settings_.bridgeDir))
        return Fail("无法写入Chromium内核的桥接扩展（" + settings_.bridgeDir + "）。");
    int toChromium[2];
    int fromChromium[2];
    // With --remote-debugging-pipe Chromium reads commands on descriptor 3 and writes replies on
    // 4, and descriptors asks for exactly that: the read end of toChromium and the write end of
    // fromChromium.
    if (pipe2(toChromium, O_CLOEXEC) != 0) return Fail("无法启动Chromium内核。");
    if (pipe2(fromChromium, O_CLOEXEC) != 0) {
        // The first pipe's ends are closed when the second cannot be made, so no descriptor is
        // left open.
        close(toChromium[0]);
        close(toChromium[1]);
        return Fail("无法启动Chromium内核。");
    }
    TChildProcess::TOptions options;
    options.program = settings_.program;
    options.args = {"--user-data-dir=" + settings_.dataDir, "--remote-debugging-pipe",
                    "--enable-unsafe-extension-debugging", "--no-startup-window", "--no-first-run",
                    "--no-default-browser-check", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", "--no-pings",
                    "--disable-breakpad", "--disable-domain-reliability", "--password-store=basic",
                    "--class=" + settings_.windowClass, "--lang=zh-CN", "--accept-lang=zh-CN",
                    // The browser decides about windows pages open (and offers those it refused).
                    "--disable-popup-blocking",
                    "--disable-features=Translate,MediaRouter,DialMediaRouteProvider",
                    "--hide-crash-restore-bubble"};
    if (!settings_.cacheDir.empty())
        options.args.push_back("--disk-cache-dir=" + settings_.cacheDir);
    if (settings_.software) options.args.push_back("--disable-gpu");
    if (settings_.remoteDebugging)
        options.args.insert(options.args.end(), {"--remote-debugging-port=9000",
                                                 "--remote-debugging-address=127.0.0.1"});
    // Chromium's sandbox refuses to run as root.
    if (geteuid() == 0) options.args.insert(options.args.end(), {"--no-sandbox", "--test-type"});
    // Its own words (dialogs, error pages, menus) in the browser's language.
    options.environment = {{"LANGUAGE", "zh_CN:zh"}};
    options.descriptors = {{3, toChromium[0]}, {4, fromChromium[1]}};
    child_ = std::make_unique<TChildProcess>();
    const bool started = child_->Start(options);
    // The parent closes the child's ends whether or not the start worked and keeps toChromium[1]
    // to write and fromChromium[0] to read; on failure those two are closed as well.
    close(toChromium[0]);
    close(fromChromium[1]);
    if (!started) {
        close(toChromium[1]);
        close(fromChromium[0]);
        return Fail("无法启动Chromium内核（" + child_->Error() + "）。请安装 chromium。");
    }
    // Events from the pipe go through Event, and a closed pipe goes through Ended.
    cdp_ = std::make_unique<TCdpConnection>(toChromium[1], fromChromium[0]);
    cdp_->OnEvent = [this](const std::string& method, const nlohmann::json& params,
                           const std::string& session) { Event(method, params, session); };
    cdp_->OnClosed = [this] { Ended(); };
    Boot();
}

// Version, extension load and download behaviour are sent one after another without waiting;
// discovery waits for the extension's answer, because Event needs extensionId_ to recognise the
// worker's address.
void TChromiumProcess::Boot() {
    TCdpConnection* cdp = cdp_.get();
    cdp->Call("Browser.getVersion", {}, {},
              [this](const nlohmann::json& result, const nlohmann::json& error) {
                  if (!error.is_null()) return Fail("Chromium内核没有应答。");
                  userAgent_ = Text(result, "userAgent");
              });
    cdp->Call("Extensions.loadUnpacked", {{"path", settings_.bridgeDir}}, {},
              [this, cdp](const nlohmann::json& result, const nlohmann::json& error) {
                  if (!error.is_null())
                      return Fail("Chromium内核不能装入浏览器的桥接扩展（" +
                                  Text(error, "message") + "）。");
                  extensionId_ = Text(result, "id");
                  cdp->Call("Target.setDiscoverTargets", {{"discover", true}});
                  // Each target that already exists is replayed as a targetCreated event, so a
                  // worker already running goes through the same attach check in Event; attaching_
                  // and the empty bridgeSession_ keep it from being attached twice.
                  cdp->Call("Target.getTargets", {}, {},
                            [this](const nlohmann::json& result, const nlohmann::json&) {
                                if (!result.contains("targetInfos")) return;
                                for (const auto& info : result["targetInfos"])
                                    Event("Target.targetCreated", {{"targetInfo", info}}, {});
                            });
              });
    // Downloads are the browser's: Chromium only says which file a page offers.
    cdp->Call("Browser.setDownloadBehavior", {{"behavior", "deny"}, {"eventsEnabled", true}});
    // started ties this timer to this run's connection; after a restart cdp_ holds a new
    // connection, so a timer left from an earlier run does nothing.
    TCdpConnection* started = cdp;
    QTimer::singleShot(kBridgeWaitMs, this, [this, started] {
        if (!ready_ && cdp_.get() == started) Fail("Chromium内核的桥接扩展没有启动。");
    });
}

// flatten puts the worker's messages on the same pipe, tagged with their sessionId, which Event
// compares against bridgeSession_.
void TChromiumProcess::AttachBridge(const std::string& targetId) {
    cdp_->Call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}}, {},
               [this](const nlohmann::json& result, const nlohmann::json& error) {
                   // attaching_ is cleared on any answer; after an error bridgeSession_ stays
                   // empty, so the worker's next targetCreated tries again.
                   attaching_ = false;
                   if (!error.is_null()) return;
                   bridgeSession_ = Text(result, "sessionId");
                   // Runtime.enable makes the worker's consoleAPICalled events arrive, and Event
                   // reads reports from those.
                   cdp_->Call("Runtime.enable", nlohmann::json::object(), bridgeSession_);
                   BridgeReady();
               });
}

void TChromiumProcess::BridgeReady() {
    // The worker's script may still be loading: it is asked again until it answers.
    auto tries = std::make_shared<int>(0);
    auto ask = std::make_shared<std::function<void()>>();
    const std::string session = bridgeSession_;
    *ask = [this, tries, ask, session] {
        // A retry is dropped when the connection is gone or the worker's session changed, as after
        // a detach cleared bridgeSession_.
        if (!cdp_ || session != bridgeSession_) return;
        cdp_->Call(
            "Runtime.evaluate",
            {{"expression", "skrStart()"}, {"awaitPromise", true}, {"returnByValue", true}},
            session, [this, tries, ask](const nlohmann::json& result, const nlohmann::json&) {
                const nlohmann::json value =
                    result.contains("result") && result["result"].is_object()
                        ? result["result"].value("value", nlohmann::json())
                        : nlohmann::json();
                // Only the exact integer version counts; anything else, such as undefined while
                // the script loads or an older version, is asked again.
                if (value.is_number_integer() && value.get<int>() == ChromiumBridge::kVersion) {
                    ready_ = true;
                    problem_.clear();
                    // ready_ is set before the flush so Bridge sends the queued calls instead of
                    // queueing them again, in the order they were made.
                    while (!waiting_.empty()) {
                        TBridgeCall call = std::move(waiting_.front());
                        waiting_.pop_front();
                        Bridge(call.expression, std::move(call.answer));
                    }
                    if (OnReady) OnReady();
                    return;
                }
                // 100 tries 50 ms apart, each plus its round trip: at least about 5 s of asking
                // before the bridge is given up.
                if (++*tries > 100) return Fail("Chromium内核的桥接扩展没有应答。");
                QTimer::singleShot(50, this, [ask] { (*ask)(); });
            });
    };
    (*ask)();
}

// answer gets a null value when the call erred, threw or returned no value object; ok is false
// only for a protocol error or an exception. A null answer sends the call with no reply wanted.
void TChromiumProcess::Bridge(const std::string& expression, TBridgeAnswer answer) {
    if (!ready_ || !cdp_) {
        // Calls made before readiness, or between a restart and the next bridge start, wait here
        // for BridgeReady to send them.
        waiting_.push_back({expression, std::move(answer)});
        return;
    }
    cdp_->Call("Runtime.evaluate",
               {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
               bridgeSession_, [answer](const nlohmann::json& result, const nlohmann::json& error) {
                   if (!answer) return;
                   const bool ok = error.is_null() && !result.contains("exceptionDetails");
                   answer(ok && result.contains("result") && result["result"].is_object()
                              ? result["result"].value("value", nlohmann::json())
                              : nlohmann::json(),
                          ok);
               });
}

void TChromiumProcess::Event(const std::string& method, const nlohmann::json& params,
                             const std::string& session) {
    // From the bridge's session only console calls whose first argument starts with the report
    // mark count; every other event of the worker is dropped and never reaches OnEvent.
    if (!session.empty() && session == bridgeSession_) {
        if (method != "Runtime.consoleAPICalled" || !params.contains("args") ||
            !params["args"].is_array() || params["args"].empty())
            return;
        const std::string line = Text(params["args"][0], "value");
        const std::string mark = ChromiumBridge::kReportMark;
        if (line.compare(0, mark.size(), mark) != 0) return;
        const nlohmann::json report = ParseBoundedJson(line.substr(mark.size()));
        // Only a JSON object reaches OnBridgeReport; text that parses to anything else is dropped.
        if (report.is_object() && OnBridgeReport) OnBridgeReport(report);
        return;
    }
    if (method == "Target.targetCreated" && params.contains("targetInfo")) {
        const nlohmann::json& info = params["targetInfo"];
        // The attach needs a service worker whose address starts with this extension's origin
        // (rfind at 0 is a starts-with test), with no bridge attached and no attach underway.
        if (Text(info, "type") == "service_worker" && !extensionId_.empty() &&
            Text(info, "url").rfind("chrome-extension://" + extensionId_ + "/", 0) == 0 &&
            bridgeSession_.empty() && !attaching_) {
            attaching_ = true;
            AttachBridge(Text(info, "targetId"));
        }
    }
    // The non-empty check keeps an event without a sessionId from matching while no bridge is
    // attached.
    if (method == "Target.detachedFromTarget" && Text(params, "sessionId") == bridgeSession_ &&
        !bridgeSession_.empty()) {
        // The worker stopped; it is attached again when it comes back.
        bridgeSession_.clear();
        ready_ = false;
        return;
    }
    // targetCreated still reaches OnEvent after the attach check, since that branch does not
    // return.
    if (OnEvent) OnEvent(method, params, session);
}

// ready_ is cleared and the child killed before OnGone, so listeners already see the process as
// not ready; only then is a restart decided.
void TChromiumProcess::Ended() {
    ready_ = false;
    bridgeSession_.clear();
    if (child_) child_->Kill();
    if (OnGone) OnGone();
    if (stopping_) return;
    // Started again at once, unless it keeps dying.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Deaths older than 60 s fall out of the window: deaths at 0, 10, 20, 30 and 40 s plus one at
    // 50 s make six, more than five, so there is no restart; a fifth death still restarts.
    deaths_.push_back(now);
    while (!deaths_.empty() && now - deaths_.front() > 60000) deaths_.pop_front();
    if (static_cast<int>(deaths_.size()) > kRestartsPerMinute)
        return Fail("Chromium内核反复崩溃，没有再启动它。");
    WriteLog("the Chromium engine ended; it is started again");
    // The old connection is destroyed in the timer, not inside its own OnClosed callback that
    // called Ended.
    QTimer::singleShot(300, this, [this] {
        cdp_.reset();
        Start();
    });
}
