// What a compatibility-engine process reports of a view's page, and what its page asks the
// browser and waits on; a process that goes or stops answering.
#include <QApplication>
#include <QKeyEvent>

#include "common/AddressRule.h"
#include "engines/embed/TForeignView.h"
#include "engines/shared/ContextMenuReport.h"
#include "engines/shared/MessageFields.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit/TWebBrowser.h"

namespace M = WebKitMessages;
using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Text;

// Returns the container once a foreign window is embedded, the view itself before that, and null
// once the view is deleted.
QWidget* TWebBrowser::PageWidget() const {
    if (!view_) return nullptr;
    return view_->Container() ? view_->Container() : view_.data();
}

void TWebBrowser::SendKey(const nlohmann::json& m) {
    // The browser's key, typed into the page: it reaches the browser's key table as if typed
    // into the page's widget here.
    QWidget* target = PageWidget();
    if (!target) return;
    // Keys not marked as pressed become releases. Modifiers from the process are masked to Qt's
    // keyboard modifier bits, so stray bits cannot reach the shell's shortcut handling.
    QKeyEvent event(Flag(m, "press") ? QEvent::KeyPress : QEvent::KeyRelease,
                    static_cast<int>(Int(m, "key")),
                    Qt::KeyboardModifiers(static_cast<int>(Int(m, "modifiers")) &
                                          static_cast<int>(Qt::KeyboardModifierMask)),
                    QString(), Flag(m, "repeat"));
    QApplication::sendEvent(target, &event);
}

// Dispatches on the message type. Any type not listed below is treated as an answer to Ask and
// matched by its "req" number; a number that is unknown or already answered is dropped.
void TWebBrowser::Handle(const nlohmann::json& m, const std::string& data) {
    const std::string type = Text(m, "t");
    if (type == M::kWindow) {
        if (!view_) return;
        // Embeds the page's native window by its X id. Once embedded, the process is told to show
        // the page at the widget's current size.
        view_->Embed(static_cast<unsigned long>(Int(m, "xid")), [this] {
            Send({{"t", M::kShow}, {"width", view_->width()}, {"height", view_->height()}});
        });
    } else if (type == M::kUrl) {
        url_ = Text(m, "url");
        // Passes Url() rather than url_, so an empty address reaches the shell as about:blank.
        if (OnAddressChange) OnAddressChange(Url());
    } else if (type == M::kTitle) {
        title_ = Text(m, "title");
        if (OnTitleChange) OnTitleChange(title_);
    } else if (type == M::kLoading) {
        loading_ = Flag(m, "on");
        // A new load clears verified_ until kFinished reports the certificate result.
        if (loading_) verified_ = false;
        if (OnLoadingStateChange) OnLoadingStateChange(loading_);
    } else if (type == M::kStatus) {
        if (OnStatusMessage) OnStatusMessage(Text(m, "text"));
    } else if (type == M::kHistory) {
        // Entries that are not strings become empty strings, so positions stay aligned with the
        // index. A missing index gives -1, which turns back and forward off. The data is the saved
        // list that SaveHistory returns and Revive restores.
        entries_.clear();
        if (m.contains("urls") && m["urls"].is_array())
            for (const auto& entry : m["urls"])
                entries_.push_back(entry.is_string() ? entry.get<std::string>() : "");
        index_ = static_cast<int>(Int(m, "index", -1));
        history_ = data;
    } else if (type == M::kFinished) {
        // The certificate result, the finished load, the icon, the loading state and then
        // completion are reported in this order.
        verified_ = Flag(m, "verified");
        loading_ = false;
        const std::string url = Text(m, "url");
        if (OnLoadFinished) OnLoadFinished(url, Flag(m, "ok"));
        if (OnIconUrl && !Text(m, "iconPage").empty())
            OnIconUrl(Text(m, "iconPage"), Text(m, "icon"));
        if (OnLoadingStateChange) OnLoadingStateChange(false);
        if (OnDocumentComplete) OnDocumentComplete(url);
    } else if (type == M::kPopupBlocked) {
        if (OnPopupBlocked) OnPopupBlocked(Text(m, "url"));
    } else if (type == M::kCloseRequested) {
        if (OnCloseRequested) OnCloseRequested();
    } else if (type == M::kMenu) {
        if (!OnContextMenu || !view_) return;
        QWidget* over = PageWidget();
        // The menu position comes in page widget coordinates and is mapped to screen coordinates
        // here.
        OnContextMenu(
            ContextMenuReport(m, over->mapToGlobal(QPoint(static_cast<int>(Int(m, "x")),
                                                          static_cast<int>(Int(m, "y"))))));
    } else if (type == M::kDownload) {
        if (!OnDownloadRequested) return;
        TDownloadRequest download;
        download.url = Text(m, "url");
        download.contentDisposition = Text(m, "disposition");
        download.totalBytes = Int(m, "total");
        download.cookies = Text(m, "cookies");
        download.referrer = Text(m, "referrer");
        download.userAgent = Text(m, "agent");
        OnDownloadRequested(download);
    } else if (type == M::kLinkWindow) {
        // The page names the address: it passes the rule for addresses from pages.
        const std::string url = OpenableAddress(Text(m, "url"), TAddressSource::Page);
        if (!OnNewWindow || url.empty()) return;
        TNewWindowRequest request;
        request.disposition = Flag(m, "background") ? TNewWindowRequest::TDisposition::Background
                                                    : TNewWindowRequest::TDisposition::Foreground;
        request.url = url;
        request.fromLinkClick = true;
        // A null view means the shell made no window; otherwise the new view loads the address
        // itself.
        if (TEngineView* view = OnNewWindow(request)) view->Load(request.url);
    } else if (type == M::kKey) {
        SendKey(m);
    } else {
        // The callback is moved out and erased before it runs, so it is called once, and an Ask
        // made inside it cannot disturb this entry.
        auto it = pending_.find(Int(m, "req"));
        if (it == pending_.end()) return;
        TAnswer answer = std::move(it->second);
        pending_.erase(it);
        answer(m, data);
    }
}

// The process receives exactly one answer while it still exists. An unknown kind, or a dialog
// number out of range, is answered with an empty object.
void TWebBrowser::HandleRequest(const nlohmann::json& m) {
    // The process waits for the answer; the view may be gone when the user answers (its tab
    // closed), the process too.
    const QPointer<TWebKitProcess> process = process_;
    const int64_t req = Int(m, "req");
    const std::string kind = Text(m, "kind");
    nlohmann::json answer = nlohmann::json::object();
    if (kind == M::kDialog) {
        const int64_t dialogKind = Int(m, "dialog");
        // Dialog numbers outside 0 through BeforeUnload leave the answer empty.
        if (dialogKind >= 0 && dialogKind <= static_cast<int>(TScriptDialog::TKind::BeforeUnload)) {
            const TScriptDialog dialog =
                AskScriptDialog(static_cast<TScriptDialog::TKind>(dialogKind), Text(m, "origin"),
                                Text(m, "message"), Text(m, "text"));
            answer = {{"accepted", dialog.accepted}, {"text", dialog.text}};
        }
    } else if (kind == M::kAuth) {
        std::string user;
        std::string password;
        const TAuthRequest request{Text(m, "host"), static_cast<int>(Int(m, "port")),
                                   Text(m, "realm")};
        // With no handler, or when the handler refuses, ok is false and the user name and password
        // are sent back empty.
        const bool ok = OnAuthRequired && OnAuthRequired(request, user, password);
        answer = {{"ok", ok}, {"user", ok ? user : ""}, {"password", ok ? password : ""}};
    } else if (kind == M::kNewWindow) {
        auto* view =
            OnNewWindow ? dynamic_cast<TWebBrowser*>(OnNewWindow(TNewWindowRequest{})) : nullptr;
        answer = {{"page", view && process ? view->AdoptInProcess(process) : 0}};
    } else if (kind == M::kNavigate) {
        // With no handler, navigation is allowed.
        answer = {{"ok", !OnBeforeBrowse || OnBeforeBrowse(Text(m, "url"))}};
    }
    if (process) process->Answer(req, answer);
}

void TWebBrowser::ProcessStateChanged() {
    if (!process_ || !view_) return;
    switch (process_->State()) {
        case TWebKitProcess::TState::Gone:
            Gone();
            break;
        case TWebKitProcess::TState::Unresponsive: {
            // The buttons capture a QPointer copy, so a process deleted before the click is
            // skipped.
            const QPointer<TWebKitProcess> process = process_;
            view_->ShowNotice(
                QStringLiteral("此网页无响应"),
                QStringLiteral("您可以等待它恢复响应，或结束它并重新加载。"),
                {{QStringLiteral("等待"), "PageWait",
                  [this, process] {
                      if (process) process->KeepWaiting();
                      if (view_) view_->HideNotice();
                  }},
                 {QStringLiteral("结束并重新加载"), "PageKillAndReload", [this, process] {
                      // Tells Gone, which runs when the killed process is reported, to make the
                      // page again at once instead of showing the crash notice.
                      reviveWhenGone_ = true;
                      if (process) process->Kill();
                  }}});
            break;
        }
        default:
            // Any other state, such as a process that answers again after being unresponsive,
            // removes a notice that is still showing.
            if (view_->NoticeShown()) view_->HideNotice();
            break;
    }
}

void TWebBrowser::Gone() {
    process_ = nullptr;
    page_ = 0;
    // Whoever waits hears that no answer comes ("gone").
    std::map<int64_t, TAnswer> pending;
    // The map is swapped out before the callbacks run, so any Ask they make goes into the emptied
    // map. Each waiting callback is called once, with {"gone": true}.
    pending.swap(pending_);
    for (auto& entry : pending) entry.second({{"gone", true}}, {});
    // Lets go of the dead process's embedded window.
    if (view_) view_->Release();
    if (loading_) {
        loading_ = false;
        if (OnLoadingStateChange) OnLoadingStateChange(false);
    }
    if (reviveWhenGone_) {
        reviveWhenGone_ = false;
        return Revive();
    }
    if (view_)
        view_->ShowNotice(QStringLiteral("此网页已崩溃"),
                          QStringLiteral("显示此网页的进程意外结束了。"),
                          {{QStringLiteral("重新加载"), "PageReload", [this] { Revive(); }}});
}

void TWebBrowser::Revive() {
    // Load and RestoreHistory both call EnsurePage, which takes a new process because Gone cleared
    // process_. The saved list is preferred over the bare address.
    if (view_) view_->HideNotice();
    // The page comes back where it was, with its back/forward list.
    if (!history_.empty()) {
        RestoreHistory(history_, 0, 0);
    } else if (!url_.empty()) {
        Load(url_);
    }
}
