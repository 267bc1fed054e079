// What a view's page asks the browser: dialogs, sign-ins, its navigations, its menu, files and
// windows.
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "common/OwnPages.h"
#include "engines/chromium/ChromiumAddresses.h"
#include "engines/chromium/TChromium.h"
#include "engines/chromium/TChromiumEngine.h"
#include "engines/chromium/TChromiumProcess.h"
#include "engines/embed/TForeignView.h"
#include "engines/shared/ContextMenuReport.h"
#include "engines/shared/MessageFields.h"

using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Number;
using MessageFields::Text;

// Types outside the four known ones leave the dialog unanswered; the answer comes back from
// AskScriptDialog itself.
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
    // promptText goes with every kind of dialog.
    Call("Page.handleJavaScriptDialog", {{"accept", answer.accepted}, {"promptText", answer.text}});
}

void TChromium::SignIn(const nlohmann::json& params) {
    const nlohmann::json challenge =
        params.contains("authChallenge") ? params["authChallenge"] : nlohmann::json();
    const QUrl origin(QString::fromStdString(Text(challenge, "origin")));
    const TAuthRequest request{origin.host().toStdString(),
                               origin.port(origin.scheme() == QLatin1String("https") ? 443 : 80),
                               Text(challenge, "realm")};
    const QPointer<TChromium> self(this);
    const std::string asked = session_;
    std::string user;
    std::string password;
    // No handler counts as a refusal and sends CancelAuth.
    const bool ok = OnAuthRequired && OnAuthRequired(request, user, password);
    if (!self || session_ != asked) return;
    nlohmann::json response = {{"response", ok ? "ProvideCredentials" : "CancelAuth"}};
    if (ok) {
        response["username"] = user;
        response["password"] = password;
    }
    Call("Fetch.continueWithAuth",
         {{"requestId", Text(params, "requestId")}, {"authChallengeResponse", response}});
}

// A paused request either has reached its response (it has a status code) and goes to
// ReadInChosenSet, or is at the request stage: own pages are served from PagesDir, top-level
// documents may be refused by OnBeforeBrowse, and everything else goes on unchanged.
void TChromium::Paused(const nlohmann::json& params) {
    const std::string requestId = Text(params, "requestId");
    const nlohmann::json request =
        params.contains("request") ? params["request"] : nlohmann::json();
    const std::string url = Text(request, "url");
    if (params.contains("responseStatusCode")) return ReadInChosenSet(params);
    const std::string own = OwnPageName(ChromiumAddresses::FromChromium(url));
    // An address on the own-pages origin with no known name, or a file that cannot be opened, is
    // still answered with 200 and an empty body rather than reaching the network.
    if (!own.empty() || url.rfind(ChromiumAddresses::kOwnPagesOrigin, 0) == 0) {
        QFile file(QString::fromStdString(engine_.PagesDir() + own));
        const QByteArray body =
            !own.empty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        Call("Fetch.fulfillRequest",
             {{"requestId", requestId},
              {"responseCode", 200},
              {"responseHeaders",
               {{{"name", "Content-Type"}, {"value", "text/html; charset=utf-8"}}}},
              {"body", body.toBase64().toStdString()}});
        return;
    }
    // While mainFrame_ is still empty every frame counts as the main one.
    const bool mainFrame = Text(params, "frameId") == mainFrame_ || mainFrame_.empty();
    if (mainFrame && Text(params, "resourceType") == "Document" && OnBeforeBrowse &&
        !OnBeforeBrowse(ChromiumAddresses::FromChromium(url))) {
        Call("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "BlockedByClient"}});
        return;
    }
    Call("Fetch.continueRequest", {{"requestId", requestId}});
}

void TChromium::ReadInChosenSet(const nlohmann::json& params) {
    // A document of a tab read in a chosen character set: the set goes into its type when the
    // server named none. Chromium reads a type changed only by a response the browser gives,
    // so the body goes through the browser, unpacked.
    const std::string requestId = Text(params, "requestId");
    const int64_t status = Int(params, "responseStatusCode", 200);
    nlohmann::json headers = nlohmann::json::array();
    // A missing status counts as 200; a status outside 2xx counts as declared, so such responses
    // pass untouched.
    bool declared = status < 200 || status >= 300;
    if (params.contains("responseHeaders") && params["responseHeaders"].is_array()) {
        for (const auto& header : params["responseHeaders"]) {
            std::string name = Text(header, "name");
            std::string value = Text(header, "value");
            // Lowercased only for comparing; the header's original name is what is sent on.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The body goes back unpacked and in one piece, so the old length and encoding headers
            // would no longer match it.
            if (name == "content-encoding" || name == "content-length" ||
                name == "transfer-encoding")
                continue;
            if (name == "content-type") {
                // The set is added to each content-type header, but those headers are used only
                // when none named a charset: "text/html" with encoding_ "gbk" becomes "text/html;
                // charset=gbk".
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
         [this, requestId, status, headers](const nlohmann::json& result,
                                            const nlohmann::json& error) {
             // A body that cannot be read lets the response go on as it was.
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

void TChromium::Binding(const nlohmann::json& payload) {
    // The payload's "t" picks the case; kinds other than hover and menu are ignored.
    const std::string kind = Text(payload, "t");
    if (kind == "hover") {
        if (OnStatusMessage) OnStatusMessage(Text(payload, "url"));
    } else if (kind == "menu" && OnContextMenu && view_) {
        QWidget* over = view_->Container() ? view_->Container() : view_.data();
        // Page coordinates are CSS pixels; zoom_ scales them to widget pixels, so x 100 at zoom
        // 1.25 becomes 125, then mapped to the screen from the container or, without one, the
        // view.
        const QPoint at(static_cast<int>(Number(payload, "x") * zoom_),
                        static_cast<int>(Number(payload, "y") * zoom_));
        // The page's first document may hear one right click twice: one menu.
        const double stamp = Number(payload, "ts");
        // An exactly equal timestamp is taken as the same click.
        if (stamp == lastMenuStamp_) return;
        lastMenuStamp_ = stamp;
        menu_ = ContextMenuReport(payload, over->mapToGlobal(at));
        OnContextMenu(menu_);
    }
}

void TChromium::DownloadOffered(const std::string& url, const std::string& suggestedName) {
    if (!OnDownloadRequested) return;
    TDownloadRequest request;
    request.url = url;
    request.suggestedName = suggestedName;
    // A content disposition recorded for this URL is used once and then erased.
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
                         // The cookies are joined as "a=1; b=2".
                         request.cookies += Text(cookie, "name") + "=" + Text(cookie, "value");
                     }
                 }
                 if (OnDownloadRequested) OnDownloadRequested(request);
             });
    // When the cookie query cannot be sent, the download is offered without cookies.
    if (!asked) OnDownloadRequested(request);
}

// Each recorded URL answers true once; the same URL asked twice needs two entries.
bool TChromium::AskedForTab(const std::string& url) {
    const auto asked = std::find(askedTabs_.begin(), askedTabs_.end(), url);
    if (asked == askedTabs_.end()) return false;
    askedTabs_.erase(asked);
    return true;
}

// A refused URL uses up its entry and gets no view; otherwise OnNewWindow decides, and a view that
// is not a TChromium comes back as nullptr.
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
    // A window opened while the last open was not the user's is marked as opened by script.
    if (view) view->openedByScript_ = !lastOpenByUser_;
    return view;
}
