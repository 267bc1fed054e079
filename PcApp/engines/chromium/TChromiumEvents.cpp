// What Chromium reports of a view's page.
#include <QTimer>
#include <QUrl>

#include "common/AddressRule.h"
#include "common/BoundedJson.h"
#include "engines/chromium/ChromiumAddresses.h"
#include "engines/chromium/ChromiumScripts.h"
#include "engines/chromium/TChromium.h"
#include "engines/chromium/TChromiumEngine.h"
#include "engines/shared/MessageFields.h"

using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Text;

void TChromium::Attached(const std::string& targetId, const std::string& session, int windowId,
                         int tabId, unsigned long window) {
    targetId_ = targetId;
    // A page's main frame bears its target's name: what it reports before its first
    // navigation commits (a refusal by the server, say) is the main frame's.
    mainFrame_ = targetId;
    session_ = session;
    windowId_ = windowId;
    tabId_ = tabId;
    Prepare();
    Show(window);
    if (zoom_ != 1.0) SetZoomFactor(zoom_);
    if (!pending_.empty()) {
        const std::string url = pending_;
        pending_.clear();
        Navigate(url);
    } else {
        CatchUp();
    }
}

void TChromium::CatchUp() {
    // A page Chromium opened itself may have loaded before the browser took it up: what it
    // shows and whether it still loads are asked of the page.
    Evaluate(
        "[location.href, document.title, document.readyState]",
        [this](const nlohmann::json& value) {
            if (!value.is_array() || value.size() != 3 || !value[0].is_string()) return;
            const std::string address = value[0].get<std::string>();
            if (address == "about:blank" || !url_.empty()) return;
            Committed(ChromiumAddresses::FromChromium(address));
            if (value[1].is_string()) TitleChanged(value[1].get<std::string>(), address);
            if (value[2] != "complete") {
                loading_ = true;
                if (OnLoadingStateChange) OnLoadingStateChange(true);
            } else if (!loading_) {
                LoadStopped();
            }
        },
        true);
}

void TChromium::Prepare() {
    for (const char* domain :
         {"Page.enable", "Runtime.enable", "Network.enable", "Security.enable", "Inspector.enable"})
        Call(domain);
    Call("Page.setLifecycleEventsEnabled", {{"enabled", true}});
    // Sites are asked for Chinese alone, as by the compatibility engine (Chromium's own list
    // would add further languages).
    Call("Network.setExtraHTTPHeaders", {{"headers", {{"Accept-Language", "zh-CN"}}}});
    Call("Page.addScriptToEvaluateOnNewDocument", {{"source", ChromiumScripts::kWindowFeatures}});
    Call("Runtime.addBinding",
         {{"name", ChromiumScripts::kBinding}, {"executionContextName", ChromiumScripts::kWorld}});
    Call("Page.addScriptToEvaluateOnNewDocument",
         {{"source", ChromiumScripts::kInput}, {"worldName", ChromiumScripts::kWorld}});
    Intercept();
}

void TChromium::Intercept() {
    // The browser's own pages come from their folder; every main-frame navigation is the
    // browser's to allow; sign-ins are asked through the browser; and, for a tab whose
    // character set the user chose, undeclared documents are read in it.
    nlohmann::json patterns = {
        {{"urlPattern", std::string(ChromiumAddresses::kOwnPagesOrigin) + "*"},
         {"requestStage", "Request"}},
        {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Request"}},
    };
    if (encoding_ != kDefaultTextEncoding)
        patterns.push_back(
            {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Response"}});
    Call("Fetch.enable", {{"patterns", patterns}, {"handleAuthRequests", true}});
}

void TChromium::RefreshHistory() {
    // The end of a load is told with the lists it left, which the shell reads then for Back
    // and Forward.
    const auto told = [this] {
        if (!loading_ && OnLoadingStateChange) OnLoadingStateChange(false);
    };
    const bool asked =
        Call("Page.getNavigationHistory", {},
             [this, told](const nlohmann::json& result, const nlohmann::json&) {
                 if (!result.contains("entries") || !result["entries"].is_array()) return told();
                 entries_.clear();
                 entryIds_.clear();
                 index_ = static_cast<int>(Int(result, "currentIndex", -1));
                 const nlohmann::json& entries = result["entries"];
                 // The blank page a page's window was made with is no step back for the user.
                 const bool born =
                     !entries.empty() && index_ > 0 && Text(entries[0], "url") == "about:blank";
                 for (size_t i = born ? 1 : 0; i < entries.size(); ++i) {
                     entries_.push_back(ChromiumAddresses::FromChromium(Text(entries[i], "url")));
                     entryIds_.push_back(static_cast<int>(Int(entries[i], "id")));
                 }
                 if (born) --index_;
                 told();
             });
    if (!asked) told();
}

void TChromium::Committed(const std::string& url) {
    RefreshHistory();
    // The address is told once: it may come both from the page's window and from the protocol.
    if (url == url_) return;
    url_ = url;
    if (OnAddressChange) OnAddressChange(Url());
}

void TChromium::Event(const std::string& method, const nlohmann::json& params) {
    if (method == "Page.frameNavigated" && params.contains("frame")) {
        const nlohmann::json& frame = params["frame"];
        frames_.insert(Text(frame, "id"));
        if (frame.contains("parentId")) return;
        mainFrame_ = Text(frame, "id");
        // Chromium's error page stands in for the address that failed, which stays shown.
        const std::string unreachable = Text(frame, "unreachableUrl");
        if (!unreachable.empty()) failed_ = true;
        Committed(ChromiumAddresses::FromChromium(
            unreachable.empty() ? Text(frame, "url") + Text(frame, "urlFragment") : unreachable));
    } else if (method == "Page.navigatedWithinDocument") {
        if (Text(params, "frameId") != mainFrame_) return;
        Committed(ChromiumAddresses::FromChromium(Text(params, "url")));
    } else if (method == "Page.frameStartedLoading") {
        if (Text(params, "frameId") != mainFrame_ && !mainFrame_.empty()) return;
        loading_ = true;
        failed_ = false;
        verified_ = false;
        if (OnLoadingStateChange) OnLoadingStateChange(true);
    } else if (method == "Page.frameStoppedLoading") {
        if (Text(params, "frameId") == mainFrame_ && loading_) LoadStopped();
    } else if (method == "Network.responseReceived") {
        if (Text(params, "type") != "Document" || !params.contains("response")) return;
        const nlohmann::json& response = params["response"];
        // A document that is a file to save: the browser names it from the server's words.
        if (response.contains("headers") && response["headers"].is_object())
            for (const auto& [name, value] : response["headers"].items())
                if (QByteArray::fromStdString(name).toLower() == "content-disposition" &&
                    value.is_string())
                    dispositions_[Text(response, "url")] = value.get<std::string>();
        if (Text(params, "frameId") != mainFrame_) return;
        if (Int(response, "status") >= 400) failed_ = true;
    } else if (method == "Network.loadingFailed") {
        if (Text(params, "type") == "Document" && Text(params, "frameId") == mainFrame_ &&
            !Flag(params, "canceled"))
            failed_ = true;
    } else if (method == "Security.visibleSecurityStateChanged" &&
               params.contains("visibleSecurityState")) {
        verified_ = Text(params["visibleSecurityState"], "securityState") == "secure" &&
                    QUrl(QString::fromStdString(url_)).scheme() == QLatin1String("https");
    } else if (method == "Runtime.executionContextCreated" && params.contains("context")) {
        const nlohmann::json& context = params["context"];
        const nlohmann::json aux =
            context.contains("auxData") ? context["auxData"] : nlohmann::json();
        if (Text(context, "name") == ChromiumScripts::kWorld && Flag(aux, "isDefault") == false &&
            Text(aux, "frameId") == mainFrame_)
            isolatedWorld_ = static_cast<int>(Int(context, "id"));
    } else if (method == "Runtime.bindingCalled") {
        if (Text(params, "name") == ChromiumScripts::kBinding)
            Binding(ParseBoundedJson(Text(params, "payload")));
    } else if (method == "Runtime.consoleAPICalled") {
        if (params.contains("args") && params["args"].is_array() && !params["args"].empty())
            ConsoleLine(Text(params["args"][0], "value"));
    } else if (method == "Page.windowOpen") {
        lastOpenByUser_ = Flag(params, "userGesture");
        // A window the page opened on its own: offered, not opened, unless the user allows.
        if (!lastOpenByUser_ && !popupsAllowed_) {
            const std::string url = ChromiumAddresses::FromChromium(Text(params, "url"));
            refused_.push_back(url);
            if (OnPopupBlocked) OnPopupBlocked(url);
        }
    } else if (method == "Page.frameRequestedNavigation") {
        // A link the user opened in a tab of its own: it comes as a page without an opener.
        const std::string disposition = Text(params, "disposition");
        if (disposition == "newTab" || disposition == "newWindow") {
            lastOpenByUser_ = true;
            askedTabs_.push_back(Text(params, "url"));
        }
    } else if (method == "Fetch.requestPaused") {
        Paused(params);
    } else if (method == "Fetch.authRequired") {
        // Both are asked outside the protocol's dispatch: the answer waits in a loop of its own.
        QTimer::singleShot(0, this, [this, params] { SignIn(params); });
    } else if (method == "Page.javascriptDialogOpening") {
        QTimer::singleShot(0, this, [this, params] { ScriptDialog(params); });
    } else if (method == "Inspector.targetCrashed") {
        ShowProblem(QStringLiteral("此网页已崩溃"), QStringLiteral("显示此网页的进程意外结束了。"));
    }
}

void TChromium::LoadStopped() {
    loading_ = false;
    // The protocol may tell the document's status, or that Chromium's error page stands in for
    // it, after the load's end: the page itself has both for certain.
    const std::string page = url_;
    const std::string address = Url();
    const auto finished = [this, page, address](bool ok) {
        if (OnLoadFinished) OnLoadFinished(address, ok);
        if (!ok) return;
        Evaluate(IconLinkScript(), [this, page](const nlohmann::json& value) {
            if (OnIconUrl && value.is_array() && value.size() == 2 && value[1].is_string())
                OnIconUrl(ChromiumAddresses::FromChromium(page), value[1].get<std::string>());
        });
    };
    const bool asked = Evaluate(
        "[(performance.getEntriesByType('navigation')[0] || {}).responseStatus || 0, "
        "location.href]",
        [this, finished](const nlohmann::json& value) {
            const bool refused = value.is_array() && value.size() == 2 &&
                                 ((value[0].is_number() && value[0].get<double>() >= 400) ||
                                  (value[1].is_string() &&
                                   value[1].get<std::string>().rfind("chrome-error:", 0) == 0));
            finished(!failed_ && !refused);
        },
        true);
    if (!asked) finished(!failed_);
    if (shown_) RestoreScroll();
    RefreshHistory();
    // A page without a title of its own is named after its address once it has loaded.
    Evaluate(
        "document.title",
        [this](const nlohmann::json& value) {
            if (!value.is_string()) return;
            std::string title = value.get<std::string>();
            if (title.empty()) {
                title = Url();
                const size_t scheme = title.find("://");
                if (scheme != std::string::npos) title = title.substr(scheme + 3);
            }
            if (title == title_) return;
            title_ = title;
            if (OnTitleChange) OnTitleChange(title_);
        },
        true);
    engine_.RefreshCookies();
}

void TChromium::RestoreScroll() {
    // Only a page in a window shown keeps where it scrolls to: a minimized one has no size.
    if (restoreScroll_ == std::make_pair(0, 0)) return;
    Evaluate("window.scrollTo(" + std::to_string(restoreScroll_.first) + "," +
                 std::to_string(restoreScroll_.second) + ")",
             nullptr, true);
    restoreScroll_ = {0, 0};
}

void TChromium::TargetEvent(const std::string& method, const nlohmann::json& params) {
    if (method == "Target.targetInfoChanged" && params.contains("targetInfo")) {
        TitleChanged(Text(params["targetInfo"], "title"), Text(params["targetInfo"], "url"));
    } else if (method == "Target.targetDestroyed") {
        session_.clear();
        targetId_.clear();
        if (!closing_ && OnCloseRequested) OnCloseRequested();
    } else if (method == "Target.targetCrashed") {
        ShowProblem(QStringLiteral("此网页已崩溃"), QStringLiteral("显示此网页的进程意外结束了。"));
    }
}

void TChromium::TitleChanged(const std::string& title, const std::string& address) {
    // A page taken from the back/forward cache has its title before the protocol reports its
    // address: the address goes first, so that the title is never told of the page before.
    // (Its error page reports an address of its own, and the address that failed stays.)
    if (const std::string shown = ChromiumAddresses::FromChromium(address);
        !address.empty() && shown != url_ && address.rfind("chrome-error:", 0) != 0)
        Committed(shown);
    // Chromium names a page after its address until it has a title of its own.
    const std::string url = ChromiumAddresses::ToChromium(url_);
    const bool placeholder = title == url || url.find("://" + title) != std::string::npos;
    if (title == title_ || placeholder) return;
    title_ = title;
    if (OnTitleChange) OnTitleChange(title_);
}
