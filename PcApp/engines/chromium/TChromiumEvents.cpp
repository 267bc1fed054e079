// What Chromium reports of a view's page, and what the page asks the browser.
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include "common/AddressRule.h"
#include "common/BoundedJson.h"
#include "common/OwnPages.h"
#include "engines/chromium/ChromiumAddresses.h"
#include "engines/chromium/ChromiumScripts.h"
#include "engines/chromium/ChromiumWindows.h"
#include "engines/chromium/TChromium.h"
#include "engines/chromium/TChromiumEngine.h"
#include "engines/chromium/TChromiumProcess.h"
#include "engines/embed/TForeignView.h"
#include "engines/shared/MessageFields.h"

using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Number;
using MessageFields::Text;

namespace {
constexpr int kPingEveryMs = 1000;
constexpr int64_t kUnansweredMs = 2000;
}  // namespace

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

void TChromium::Show(unsigned long window) {
    if (view_) {
        const int shownWindow = windowId_;
        view_->Embed(window, [this, shownWindow] {
            const QPointer<TChromium> self(this);
            engine_.Process().Bridge("skrShow(" + std::to_string(shownWindow) + ")",
                                     [self](const nlohmann::json&, bool) {
                                         if (!self) return;
                                         self->shown_ = true;
                                         if (!self->loading_) self->RestoreScroll();
                                     });
        });
    }
    if (!ping_) {
        ping_ = new QTimer(this);
        ping_->setInterval(kPingEveryMs);
        connect(ping_, &QTimer::timeout, this, [this] { Ping(); });
    }
    ping_->start();
}

bool TChromium::HandOver(TChromium& to) {
    if (session_.empty() || !view_ || view_->ForeignWindow() == 0 || loading_) return false;
    // The page's window leaves this view's container before that goes (and its children with
    // it), for the other view to take in.
    const unsigned long window = view_->ForeignWindow();
    ChromiumWindows::Park(window);
    view_->Release();
    if (ping_) ping_->stop();
    to.targetId_ = std::exchange(targetId_, {});
    to.session_ = std::exchange(session_, {});
    to.windowId_ = windowId_;
    to.tabId_ = std::exchange(tabId_, 0);
    to.mainFrame_ = mainFrame_;
    to.frames_ = frames_;
    to.isolatedWorld_ = isolatedWorld_;
    to.url_ = url_;
    to.title_ = title_;
    to.entries_ = entries_;
    to.entryIds_ = entryIds_;
    to.index_ = index_;
    to.verified_ = verified_;
    to.encoding_ = encoding_;
    to.zoom_ = zoom_;
    to.popupsAllowed_ = popupsAllowed_;
    to.Show(window);
    if (to.OnAddressChange) to.OnAddressChange(to.Url());
    if (to.OnTitleChange) to.OnTitleChange(to.title_);
    if (to.OnLoadingStateChange) to.OnLoadingStateChange(false);
    return true;
}

void TChromium::CatchUp() {
    // A page Chromium opened itself may have loaded before the browser took it up: what it
    // shows and whether it still loads are asked of the page.
    Evaluate("[location.href, document.title, document.readyState]",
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
    for (const char* domain : {"Page.enable", "Runtime.enable", "Network.enable", "Security.enable",
                               "Inspector.enable"})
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
    const bool asked = Call("Page.getNavigationHistory", {}, [this, told](const nlohmann::json& result,
                                                                         const nlohmann::json&) {
        if (!result.contains("entries") || !result["entries"].is_array()) return told();
        entries_.clear();
        entryIds_.clear();
        index_ = static_cast<int>(Int(result, "currentIndex", -1));
        const nlohmann::json& entries = result["entries"];
        // The blank page a page's window was made with is no step back for the user.
        const bool born = !entries.empty() && index_ > 0 && Text(entries[0], "url") == "about:blank";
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
        const nlohmann::json aux = context.contains("auxData") ? context["auxData"] : nlohmann::json();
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
        const QUrl origin(QString::fromStdString(
            params.contains("authChallenge") ? Text(params["authChallenge"], "origin") : ""));
        std::string user;
        std::string password;
        const TAuthRequest request{origin.host().toStdString(),
                                   origin.port(origin.scheme() == QLatin1String("https") ? 443 : 80),
                                   params.contains("authChallenge")
                                       ? Text(params["authChallenge"], "realm")
                                       : ""};
        const bool ok = OnAuthRequired && OnAuthRequired(request, user, password);
        nlohmann::json response = {{"response", ok ? "ProvideCredentials" : "CancelAuth"}};
        if (ok) {
            response["username"] = user;
            response["password"] = password;
        }
        Call("Fetch.continueWithAuth",
             {{"requestId", Text(params, "requestId")}, {"authChallengeResponse", response}});
    } else if (method == "Page.javascriptDialogOpening") {
        // Asked outside the protocol's dispatch: the answer waits in a loop of its own.
        QTimer::singleShot(0, this, [this, params] { ScriptDialog(params); });
    } else if (method == "Inspector.targetCrashed") {
        ShowProblem(QStringLiteral("此网页已崩溃"), QStringLiteral("显示此网页的进程意外结束了。"));
    }
}

void TChromium::ScriptDialog(const nlohmann::json& params) {
    static const std::map<std::string, TScriptDialog::TKind> kinds = {
        {"alert", TScriptDialog::TKind::Alert},
        {"confirm", TScriptDialog::TKind::Confirm},
        {"prompt", TScriptDialog::TKind::Prompt},
        {"beforeunload", TScriptDialog::TKind::BeforeUnload}};
    const auto kind = kinds.find(Text(params, "type"));
    if (kind == kinds.end()) return;
    const QPointer<TChromium> self(this);
    const std::string asked = session_;
    const TScriptDialog answer =
        AskScriptDialog(kind->second, ChromiumAddresses::FromChromium(Text(params, "url")),
                        Text(params, "message"), Text(params, "defaultPrompt"));
    // The page may have gone, or been made anew, while the user thought.
    if (!self || session_ != asked) return;
    Call("Page.handleJavaScriptDialog",
         {{"accept", answer.accepted}, {"promptText", answer.text}});
}

void TChromium::LoadStopped() {
    loading_ = false;
    const bool ok = !failed_;
    if (OnLoadFinished) OnLoadFinished(Url(), ok);
    if (ok) {
        const std::string page = url_;
        Evaluate(IconLinkScript(), [this, page](const nlohmann::json& value) {
            if (OnIconUrl && value.is_array() && value.size() == 2 && value[1].is_string())
                OnIconUrl(ChromiumAddresses::FromChromium(page), value[1].get<std::string>());
        });
    }
    if (shown_) RestoreScroll();
    RefreshHistory();
    // A page without a title of its own is named after its address once it has loaded.
    Evaluate("document.title", [this](const nlohmann::json& value) {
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
    }, true);
    engine_.RefreshCookies();
}

void TChromium::ReadInChosenSet(const nlohmann::json& params) {
    // A document of a tab read in a chosen character set: the set goes into its type when the
    // server named none. Chromium reads a type changed only by a response the browser gives,
    // so the body goes through the browser, unpacked.
    const std::string requestId = Text(params, "requestId");
    const int64_t status = Int(params, "responseStatusCode", 200);
    nlohmann::json headers = nlohmann::json::array();
    bool declared = status < 200 || status >= 300;
    if (params.contains("responseHeaders") && params["responseHeaders"].is_array()) {
        for (const auto& header : params["responseHeaders"]) {
            std::string name = Text(header, "name");
            std::string value = Text(header, "value");
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "content-encoding" || name == "content-length" ||
                name == "transfer-encoding")
                continue;
            if (name == "content-type") {
                declared = declared || value.find("charset") != std::string::npos;
                value += "; charset=" + encoding_;
            }
            headers.push_back({{"name", Text(header, "name")}, {"value", value}});
        }
    }
    if (declared) {
        Call("Fetch.continueResponse", {{"requestId", requestId}});
        return;
    }
    Call("Fetch.getResponseBody", {{"requestId", requestId}},
         [this, requestId, status, headers](const nlohmann::json& result, const nlohmann::json& error) {
             if (!error.is_null()) {
                 Call("Fetch.continueResponse", {{"requestId", requestId}});
                 return;
             }
             const std::string body = Text(result, "body");
             Call("Fetch.fulfillRequest",
                  {{"requestId", requestId},
                   {"responseCode", status},
                   {"responseHeaders", headers},
                   {"body", Flag(result, "base64Encoded")
                                ? body
                                : QByteArray::fromStdString(body).toBase64().toStdString()}});
         });
}

void TChromium::RestoreScroll() {
    // Only a page in a window shown keeps where it scrolls to: a minimized one has no size.
    if (restoreScroll_ == std::make_pair(0, 0)) return;
    Evaluate("window.scrollTo(" + std::to_string(restoreScroll_.first) + "," +
                 std::to_string(restoreScroll_.second) + ")",
             nullptr, true);
    restoreScroll_ = {0, 0};
}

void TChromium::Paused(const nlohmann::json& params) {
    const std::string requestId = Text(params, "requestId");
    const nlohmann::json request = params.contains("request") ? params["request"] : nlohmann::json();
    const std::string url = Text(request, "url");
    if (params.contains("responseStatusCode")) return ReadInChosenSet(params);
    const std::string own = OwnPageName(ChromiumAddresses::FromChromium(url));
    if (!own.empty() || url.rfind(ChromiumAddresses::kOwnPagesOrigin, 0) == 0) {
        QFile file(QString::fromStdString(engine_.PagesDir() + own));
        const QByteArray body = !own.empty() && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                               : QByteArray();
        Call("Fetch.fulfillRequest",
             {{"requestId", requestId},
              {"responseCode", 200},
              {"responseHeaders", {{{"name", "Content-Type"}, {"value", "text/html; charset=utf-8"}}}},
              {"body", body.toBase64().toStdString()}});
        return;
    }
    const bool mainFrame = Text(params, "frameId") == mainFrame_ || mainFrame_.empty();
    if (mainFrame && Text(params, "resourceType") == "Document" && OnBeforeBrowse &&
        !OnBeforeBrowse(ChromiumAddresses::FromChromium(url))) {
        Call("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "BlockedByClient"}});
        return;
    }
    Call("Fetch.continueRequest", {{"requestId", requestId}});
}

void TChromium::Binding(const nlohmann::json& payload) {
    const std::string kind = Text(payload, "t");
    if (kind == "hover") {
        if (OnStatusMessage) OnStatusMessage(Text(payload, "url"));
    } else if (kind == "menu" && OnContextMenu && view_) {
        QWidget* over = view_->Container() ? view_->Container() : view_.data();
        const QPoint at(static_cast<int>(Number(payload, "x") * zoom_),
                        static_cast<int>(Number(payload, "y") * zoom_));
        // The page's first document may hear one right click twice: one menu.
        const double stamp = Number(payload, "ts");
        if (stamp == lastMenuStamp_) return;
        lastMenuStamp_ = stamp;
        const QPoint global = over->mapToGlobal(at);
        menu_ = TContextMenuData();
        menu_.globalX = global.x();
        menu_.globalY = global.y();
        menu_.linkUrl = Text(payload, "link");
        menu_.imageUrl = Text(payload, "image");
        menu_.selectedText = Text(payload, "selected");
        menu_.editable = Flag(payload, "editable");
        OnContextMenu(menu_);
    }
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

void TChromium::DownloadOffered(const std::string& url, const std::string& suggestedName) {
    if (!OnDownloadRequested) return;
    TDownloadRequest request;
    request.url = url;
    request.suggestedName = suggestedName;
    if (const auto told = dispositions_.find(url); told != dispositions_.end()) {
        request.contentDisposition = told->second;
        dispositions_.erase(told);
    }
    request.referrer = Url();
    request.userAgent = engine_.Process().UserAgent();
    // The page's cookies for the file's address go with it, to that address only.
    const bool asked =
        Call("Network.getCookies", {{"urls", {url}}},
             [this, request](const nlohmann::json& result, const nlohmann::json&) mutable {
                 if (result.contains("cookies") && result["cookies"].is_array()) {
                     for (const auto& cookie : result["cookies"]) {
                         if (!request.cookies.empty()) request.cookies += "; ";
                         request.cookies += Text(cookie, "name") + "=" + Text(cookie, "value");
                     }
                 }
                 if (OnDownloadRequested) OnDownloadRequested(request);
             });
    if (!asked) OnDownloadRequested(request);
}

bool TChromium::AskedForTab(const std::string& url) {
    const auto asked = std::find(askedTabs_.begin(), askedTabs_.end(), url);
    if (asked == askedTabs_.end()) return false;
    askedTabs_.erase(asked);
    return true;
}

TChromium* TChromium::WindowOpened(const nlohmann::json& targetInfo, bool active) {
    const std::string url = ChromiumAddresses::FromChromium(Text(targetInfo, "url"));
    const auto refused = std::find(refused_.begin(), refused_.end(), url);
    if (refused != refused_.end()) {
        refused_.erase(refused);
        return nullptr;
    }
    if (!OnNewWindow) return nullptr;
    TNewWindowRequest request;
    request.disposition = active ? TNewWindowRequest::TDisposition::Foreground
                                 : TNewWindowRequest::TDisposition::Background;
    request.fromLinkClick = lastOpenByUser_;
    auto* view = dynamic_cast<TChromium*>(OnNewWindow(request));
    if (view) view->openedByScript_ = !lastOpenByUser_;
    return view;
}

void TChromium::Ping() {
    if (session_.empty() || InDialog()) return;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (pingSentMs_ != 0) {
        if (now - pingSentMs_ >= kUnansweredMs && !unresponsive_ && view_) {
            unresponsive_ = true;
            QPointer<TChromium> self = this;
            view_->ShowNotice(QStringLiteral("此网页无响应"),
                              QStringLiteral("您可以等待它恢复响应，或结束它并重新加载。"),
                              {{QStringLiteral("等待"), "PageWait",
                                [self] {
                                    if (!self) return;
                                    self->pingSentMs_ = QDateTime::currentMSecsSinceEpoch();
                                    self->unresponsive_ = false;
                                    if (self->view_) self->view_->HideNotice();
                                }},
                               {QStringLiteral("结束并重新加载"), "PageKillAndReload", [self] {
                                    if (!self) return;
                                    self->Call("Runtime.terminateExecution");
                                    self->unresponsive_ = false;
                                    self->pingSentMs_ = 0;
                                    self->Revive();
                                }}});
        }
        return;
    }
    pingSentMs_ = now;
    Call("Runtime.evaluate", {{"expression", "1"}}, [this](const nlohmann::json&, const nlohmann::json&) {
        pingSentMs_ = 0;
        if (unresponsive_) {
            unresponsive_ = false;
            if (view_) view_->HideNotice();
        }
    });
}

void TChromium::ShowProblem(const QString& title, const QString& text) {
    if (!view_) return;
    QPointer<TChromium> self = this;
    view_->ShowNotice(title, text, {{QStringLiteral("重新加载"), "PageReload", [self] {
                                         if (self) self->Revive();
                                     }}});
}

void TChromium::Revive() {
    if (view_) view_->HideNotice();
    if (url_.empty()) return;
    Load(url_);
}

void TChromium::EngineReady() {
    // Chromium came back: the page is made anew where it was.
    if (targetId_.empty() && !pendingRequested_ && (!url_.empty() || !pending_.empty())) {
        if (pending_.empty()) pending_ = url_;
        pendingRequested_ = true;
        engine_.RequestPage(this);
    }
}

void TChromium::EngineGone() {
    session_.clear();
    targetId_.clear();
    pendingRequested_ = false;
    isolatedWorld_ = 0;
    if (ping_) ping_->stop();
    if (view_) view_->Release();
    if (loading_) {
        loading_ = false;
        if (OnLoadingStateChange) OnLoadingStateChange(false);
    }
}

void TChromium::EngineFailed(const std::string& problem) {
    ShowProblem(QStringLiteral("Chromium内核无法使用"), QString::fromStdString(problem));
}
