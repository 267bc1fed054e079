/*
 * Runs one Chromium process and makes page and DevTools windows one job at a time: Next takes a
 * queued job only while busy_ is clear and the process is ready, and each job runs through
 * FindTarget, Decide, FindWindow and Finish. Every end of that chain, success or giving up, clears
 * busy_ and calls Next again. Page jobs start with the bridge making a blank tab, adopted jobs
 * with the bridge's adopt reports, and DevTools jobs with Target.openDevTools. The process's
 * callbacks route protocol events to views by session or target, and a cookie copy is read after
 * loads and written back through Storage calls.
 */
#include "engines/chromium/TChromiumEngine.h"

#include <unistd.h>

#include <QTimer>

#include "engines/chromium/CdpCookies.h"
#include "engines/chromium/ChromiumWindows.h"
#include "engines/chromium/TCdpConnection.h"
#include "engines/chromium/TChromium.h"
#include "engines/chromium/TChromiumDevTools.h"
#include "engines/chromium/TChromiumProcess.h"
#include "engines/chromium/TChromiumWindowCatcher.h"
#include "engines/shared/CookieHeader.h"
#include "engines/shared/MessageFields.h"
#include "tools/ProxySetting.h"

using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Text;

namespace {

// Passed both to the process and to every window search, so only windows of this class ever count.
constexpr char kWindowClass[] = "SkrChromium";
// How often, 20 ms apart, the X server is asked for a new window before it counts as lost.
constexpr int kWindowTries = 100;

// Makes a JavaScript string literal for the bridge calls out of JSON string syntax, replacing
// invalid UTF-8 instead of throwing on it.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// dataDir must end with a separator: with "/d/" the profile is "/d/profile" and the bridge folder
// "/d/bridge/". All callbacks are set before Start is called.
TChromiumEngine::TChromiumEngine(TSettings settings) : settings_(std::move(settings)) {
    TChromiumProcess::TSettings process;
    process.program = settings_.program;
    process.dataDir = settings_.dataDir + "profile";
    process.bridgeDir = settings_.dataDir + "bridge/";
    process.cacheDir = settings_.cacheDir;
    process.windowClass = kWindowClass;
    process.software = settings_.software;
    process.remoteDebugging = settings_.remoteDebugging;
    process_ = std::make_unique<TChromiumProcess>(process);
    catcher_ =
        std::make_unique<TChromiumWindowCatcher>([this] { return process_->Pid(); }, kWindowClass);
    process_->OnEvent = [this](const std::string& method, const nlohmann::json& params,
                               const std::string& session) { Event(method, params, session); };
    process_->OnBridgeReport = [this](const nlohmann::json& report) { Report(report); };
    process_->OnReady = [this] {
        // The windows there are now (the bridge's hidden tabbed window) are none of a page's.
        for (unsigned long window : ChromiumWindows::Of(process_->Pid(), kWindowClass)) {
            knownWindows_.insert(window);
            ChromiumWindows::Park(window);
        }
        // A proxy chosen before the process was ready is applied now, from proxy_.
        if (!proxy_.empty()) SetProxy(proxy_);
        // A copy is iterated so that views added or forgotten by a handler cannot invalidate the
        // loop.
        for (TChromium* view : std::set<TChromium*>(views_)) view->EngineReady();
        // Jobs queued while the process started are taken up now, since Next waits for Ready.
        Next();
        RefreshCookies();
    };
    process_->OnGone = [this] {
        // The queue and the claimed windows belong to the process that went; dropping them and
        // clearing busy_ lets new requests run once it is ready again.
        jobs_.clear();
        busy_ = false;
        knownWindows_.clear();
        for (TChromium* view : std::set<TChromium*>(views_)) view->EngineGone();
    };
    process_->OnFailed = [this](const std::string& problem) {
        for (TChromium* view : std::set<TChromium*>(views_)) view->EngineFailed(problem);
    };
    process_->Start();
}

TChromiumEngine::~TChromiumEngine() {
    // Chromium goes before its views would hear of it.
    process_->OnGone = nullptr;
    // Cleared too, so no event reaches Event while the process is destroyed.
    process_->OnEvent = nullptr;
    process_.reset();
}

std::string TChromiumEngine::Problem() const {
    return process_->Problem();
}

TChromium* TChromiumEngine::CreateView(QWidget* parent) {
    auto* view = new TChromium(*this, parent);
    views_.insert(view);
    return view;
}

// Only a Chromium view can be inspected; any other view gets nullptr.
QWidget* TChromiumEngine::CreateDevTools(TEngineView* inspected, QWidget* parent) {
    auto* view = dynamic_cast<TChromium*>(inspected);
    return view ? new TChromiumDevTools(*this, *view, parent) : nullptr;
}

void TChromiumEngine::Forget(TChromium* view) {
    views_.erase(view);
}

TChromium* TChromiumEngine::ViewOfTarget(const std::string& targetId) const {
    // An empty id matches no view, so a view whose own id is still empty is never returned.
    for (TChromium* view : views_)
        if (!targetId.empty() && view->TargetId() == targetId) return view;
    return nullptr;
}

// Jobs run in order, so this page waits behind any earlier page, DevTools or adopted job.
void TChromiumEngine::RequestPage(TChromium* view) {
    TJob job;
    job.view = view;
    jobs_.push_back(job);
    Next();
}

void TChromiumEngine::RequestDevTools(
    TChromium& inspected,
    std::function<void(const std::string& targetId, unsigned long window)> opened) {
    TJob job;
    job.targetId = inspected.TargetId();
    job.devTools = std::move(opened);
    jobs_.push_back(job);
    Next();
}

void TChromiumEngine::Next() {
    // busy_ stays set until the chain of the job taken here ends.
    if (busy_ || jobs_.empty() || !process_->Ready()) return;
    busy_ = true;
    TJob job = jobs_.front();
    jobs_.pop_front();
    if (job.devTools) {
        process_->Cdp()->Call(
            "Target.openDevTools", {{"targetId", job.targetId}}, {},
            [this, job](const nlohmann::json& result, const nlohmann::json& error) mutable {
                // On failure the job is dropped and the queue moves on.
                if (!error.is_null()) {
                    busy_ = false;
                    return Next();
                }
                // The DevTools target replaces the inspected one; FindWindow finds its window and
                // Finish hands both to the callback without attaching.
                job.targetId = Text(result, "targetId");
                FindWindow(job);
            });
        return;
    }
    // Adopted jobs already carry the window and tab ids from the bridge's report.
    if (job.windowId != 0) return FindTarget(job);  // a page Chromium opened
    // A page job whose view was deleted while queued has a null QPointer and is skipped.
    if (!job.view) {
        busy_ = false;
        return Next();
    }
    // The bridge makes a blank tab in a new window and answers with their ids, which FindTarget
    // matches against the targets.
    process_->Bridge("skrCreate('about:blank')",
                     [this, job](const nlohmann::json& value, bool ok) mutable {
                         if (!ok || !value.is_object()) {
                             busy_ = false;
                             return Next();
                         }
                         job.windowId = static_cast<int>(Int(value, "windowId"));
                         job.tabId = static_cast<int>(Int(value, "tabId"));
                         FindTarget(job);
                     });
}

void TChromiumEngine::FindTarget(TJob job) {
    // The page of the window: the one target Chromium says is in it.
    TCdpConnection* cdp = process_->Cdp();
    cdp->Call("Target.getTargets", {}, {},
              [this, job, cdp](const nlohmann::json& result, const nlohmann::json&) {
                  // Only page targets no view shows yet are candidates; the window of each is
                  // asked, and the shared counters join the asynchronous replies.
                  auto candidates = std::make_shared<std::vector<nlohmann::json>>();
                  if (result.contains("targetInfos"))
                      for (const auto& info : result["targetInfos"])
                          if (Text(info, "type") == "page" && !ViewOfTarget(Text(info, "targetId")))
                              candidates->push_back(info);
                  auto left = std::make_shared<size_t>(candidates->size());
                  auto found = std::make_shared<bool>(false);
                  // Retries after 50 ms, up to 20 times, about a second, before the job is
                  // dropped.
                  const auto none = [this, job]() {
                      TJob again = job;
                      if (++again.tries > 20) {
                          busy_ = false;
                          return Next();
                      }
                      QTimer::singleShot(50, this, [this, again] { FindTarget(again); });
                  };
                  if (candidates->empty()) return none();
                  for (const nlohmann::json& info : *candidates) {
                      cdp->Call("Browser.getWindowForTarget",
                                {{"targetId", Text(info, "targetId")}}, {},
                                [this, job, info, left, found, none](
                                    const nlohmann::json& window, const nlohmann::json&) mutable {
                                    // The first target in the matching window wins; tries is reset
                                    // so FindWindow gets its full 100 tries.
                                    if (!*found && Int(window, "windowId") == job.windowId) {
                                        *found = true;
                                        job.targetId = Text(info, "targetId");
                                        job.targetInfo = info;
                                        job.tries = 0;
                                        Decide(job);
                                    }
                                    // When every reply is in and none matched, the lookup is
                                    // retried.
                                    if (--*left == 0 && !*found) none();
                                });
                  }
              });
}

void TChromiumEngine::Decide(TJob job) {
    // A job whose view is still alive goes straight to finding the window.
    if (job.view) return FindWindow(job);
    if (!job.adopted) {
        // Its view went while the page was being made.
        process_->Cdp()->Call("Target.closeTarget", {{"targetId", job.targetId}});
        busy_ = false;
        return Next();
    }
    // A page Chromium opened: a tab of its opener's window, if the opener's tab takes it.
    TChromium* opener = ViewOfTarget(Text(job.targetInfo, "openerId"));
    // A link opened in a tab of its own (a middle click) names no opener: the page that asked
    // for its address is the one.
    if (!opener) {
        const std::string url = Text(job.targetInfo, "url");
        // If several views asked for this address, the last in the set's pointer order wins.
        for (TChromium* view : views_)
            if (view->AskedForTab(url)) opener = view;
    }
    // The opener decides: it returns a view for the page, or nullptr to refuse it, and a refused
    // page is closed.
    job.view = opener ? opener->WindowOpened(job.targetInfo, job.active) : nullptr;
    if (!job.view) {
        process_->Cdp()->Call("Target.closeTarget", {{"targetId", job.targetId}});
        busy_ = false;
        return Next();
    }
    // Registered so that events, title reports and ViewOfTarget reach it; the set ignores a
    // duplicate.
    views_.insert(job.view);
    FindWindow(job);
}

void TChromiumEngine::FindWindow(TJob job) {
    // Chromium numbers its X windows in the order it makes them: the page's window is the
    // newest one nobody has claimed.
    unsigned long newest = 0;
    for (unsigned long window : ChromiumWindows::Of(process_->Pid(), kWindowClass))
        if (!knownWindows_.count(window) && window > newest) newest = window;
    // Every window there now is recorded as claimed, so later jobs pick neither this one nor any
    // other window seen now.
    if (newest != 0) {
        for (unsigned long window : ChromiumWindows::Of(process_->Pid(), kWindowClass))
            knownWindows_.insert(window);
        return Finish(job, newest);
    }
    // 100 tries 20 ms apart give about two seconds before the job is dropped.
    if (++job.tries > kWindowTries) {
        busy_ = false;
        return Next();
    }
    QTimer::singleShot(20, this, [this, job] { FindWindow(job); });
}

void TChromiumEngine::Finish(TJob job, unsigned long window) {
    // busy_ is cleared before the callback runs, and Next follows it.
    if (job.devTools) {
        busy_ = false;
        job.devTools(job.targetId, window);
        return Next();
    }
    // With flatten the page's events arrive tagged with the sessionId, which Event uses to route
    // them to the view.
    process_->Cdp()->Call("Target.attachToTarget", {{"targetId", job.targetId}, {"flatten", true}},
                          {},
                          [this, job, window](const nlohmann::json& result, const nlohmann::json&) {
                              busy_ = false;
                              // The view may have been deleted during the attach; then the session
                              // is left unused.
                              if (job.view)
                                  job.view->Attached(job.targetId, Text(result, "sessionId"),
                                                     job.windowId, job.tabId, window);
                              Next();
                          });
}

void TChromiumEngine::Report(const nlohmann::json& report) {
    // A title report reaches every view with that tab id.
    if (Text(report, "t") == "title") {
        const int64_t tab = Int(report, "tabId");
        for (TChromium* view : views_)
            if (view->TabId() == tab)
                view->TitleChanged(Text(report, "title"), Text(report, "url"));
        return;
    }
    // An adopt report queues a job with known window and tab ids and no view; Decide chooses the
    // view.
    if (Text(report, "t") != "adopt") return;
    TJob job;
    job.windowId = static_cast<int>(Int(report, "windowId"));
    job.tabId = static_cast<int>(Int(report, "tabId"));
    job.active = Flag(report, "active", true);
    job.adopted = true;
    jobs_.push_back(job);
    Next();
}

void TChromiumEngine::Event(const std::string& method, const nlohmann::json& params,
                            const std::string& session) {
    // A session's events go to the view owning it, or are dropped if none does.
    if (!session.empty()) {
        for (TChromium* view : views_)
            if (view->Session() == session) return view->Event(method, params);
        return;
    }
    if (method == "Target.targetInfoChanged" || method == "Target.targetDestroyed" ||
        method == "Target.targetCrashed") {
        // targetInfoChanged carries the id inside targetInfo; the other two carry it at the top
        // level.
        const std::string targetId = params.contains("targetInfo")
                                         ? Text(params["targetInfo"], "targetId")
                                         : Text(params, "targetId");
        if (TChromium* view = ViewOfTarget(targetId)) view->TargetEvent(method, params);
        return;
    }
    // A download is offered to the first view that has the frame; a frame no view knows offers it
    // to none.
    if (method == "Browser.downloadWillBegin") {
        const std::string frame = Text(params, "frameId");
        for (TChromium* view : views_) {
            if (!view->HasFrame(frame)) continue;
            return view->DownloadOffered(Text(params, "url"), Text(params, "suggestedFilename"));
        }
    }
}

void TChromiumEngine::RefreshCookies() {
    // One read at a time: a request while one is outstanding is dropped, not queued.
    if (refreshing_ || !process_->Ready()) return;
    refreshing_ = true;
    process_->Cdp()->Call("Storage.getCookies", {}, {},
                          [this](const nlohmann::json& result, const nlohmann::json& error) {
                              refreshing_ = false;
                              // On error the old copy stays.
                              if (error.is_null() && result.contains("cookies"))
                                  cookies_ = CdpCookies::FromCdpList(result["cookies"]);
                          });
}

QList<QNetworkCookie> TChromiumEngine::SiteCookies(const QString& site) const {
    return CookiesOfSite(cookies_, site);
}

void TChromiumEngine::UpdateSiteCookies(const QString& site, const QList<QNetworkCookie>& cookies,
                                        const QList<QNetworkCookie>& gone) {
    // The copy changes at once, so SiteCookies reflects the change before Chromium has stored it.
    cookies_ = WithSiteCookies(cookies_, site, cookies, gone);
    nlohmann::json list = nlohmann::json::array();
    // Gone cookies go first, with ToCdp's second argument set, then the kept cookies of the site;
    // nothing is sent without a connection.
    for (const QNetworkCookie& cookie : gone) list.push_back(CdpCookies::ToCdp(cookie, true));
    for (const QNetworkCookie& cookie : cookies)
        if (CookieOfSite(cookie.domain(), site)) list.push_back(CdpCookies::ToCdp(cookie));
    if (!list.empty() && process_->Cdp())
        process_->Cdp()->Call("Storage.setCookies", {{"cookies", list}});
}

void TChromiumEngine::ClearBrowsingData(bool cache, bool cookies) {
    TCdpConnection* cdp = process_->Cdp();
    // Without a connection nothing is cleared, not even the cookie copy.
    if (!cdp) return;
    if (cookies) {
        cdp->Call("Storage.clearCookies");
        cookies_.clear();
    }
    // The cache is cleared through any page's session: it is the profile's, not the page's.
    if (cache) {
        // Only the first view with a session is used; with no attached view the cache stays.
        for (TChromium* view : views_)
            if (!view->Session().empty())
                return cdp->Call("Network.clearBrowserCache", nlohmann::json::object(),
                                 view->Session());
    }
}

void TChromiumEngine::SetProxy(const std::string& stored) {
    // proxy_ never stays empty after a call, so OnReady applies it again; the parse still gets the
    // text as passed.
    proxy_ = stored.empty() ? "system" : stored;
    const TProxySetting setting = TProxySetting::Parse(stored);
    std::string call;
    switch (setting.mode) {
        case TProxySetting::TMode::System:
            call = "skrProxy('system')";
            break;
        case TProxySetting::TMode::None:
            call = "skrProxy('direct')";
            break;
        case TProxySetting::TMode::Manual:
            // For example, socks5 at host h and port 1080 gives skrProxy('fixed', "socks5", "h",
            // 1080).
            call = "skrProxy('fixed', " +
                   Quoted(setting.type == TProxySetting::TType::Socks5 ? "socks5" : "http") + ", " +
                   Quoted(setting.host) + ", " + std::to_string(setting.port) + ")";
            break;
    }
    // proxy_ lets OnReady send this again once the process is ready.
    process_->Bridge(call);
}
