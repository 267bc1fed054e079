/*
 * Implements the compatibility engine's view: it holds the page's widget, the process that runs
 * the page and the page's number in that process, and turns each command of the shell into a JSON
 * message tagged with that number. No process is taken until EnsurePage runs, from Load or
 * RestoreHistory. Until then Send drops messages and Ask returns false, so methods with callbacks
 * answer at once with an empty or false result. Zoom, encoding and popup settings are kept in
 * fields and sent again when a page is made in a new process. Answers to Ask are matched to their
 * callbacks by request number in Handle.
 */
#include "engines/webkit/TWebBrowser.h"

#include <QUrl>

#include "engines/embed/TForeignView.h"
#include "engines/shared/MessageFields.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit/TWebBrowserOutput.h"
#include "engines/webkit/TWebKitEngine.h"
#include "engines/webkit/TWebKitDevTools.h"

namespace M = WebKitMessages;
using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Text;

// The output object keeps a reference to this view; it is a member, so it is destroyed with the
// view and cannot outlive it.
TWebBrowser::TWebBrowser(TWebKitEngine& engine, QWidget* parent)
    : engine_(engine),
      view_(new TForeignView(parent)),
      output_(std::make_unique<TWebBrowserOutput>(*this)) {
    view_->setObjectName(QStringLiteral("CompatibilityPage"));
    // A widget its owner deletes first (with its window) is not deleted again: the view hears
    // of it before anyone else does.
    QObject::connect(view_, &QObject::destroyed, [this] { view_ = nullptr; });
    // A click on the embedded window moves focus to the page; while there is no process, Send
    // drops the message.
    view_->OnClicked = [this] { Send({{"t", M::kFocus}}); };
}

TWebBrowser::~TWebBrowser() {
    // Detaching first stops the process from routing messages to a view being destroyed; process_
    // is a QPointer, so a process already deleted is skipped.
    if (process_) process_->Detach(page_);
    // view_ is null here if its owner deleted the widget first, and deleting a null pointer does
    // nothing.
    delete view_.data();
}

QWidget* TWebBrowser::Widget() {
    return view_;
}

TPageOutput& TWebBrowser::Output() {
    return *output_;
}

void TWebBrowser::Bind(TWebKitProcess* process) {
    process_ = process;
    // Attach gives this view its page number in the process; the granted folders follow at once,
    // so the page can show local files the user opened earlier in this tab.
    page_ = process->Attach(this);
    process->Grant(files_.Folders());
}

TWebKitProcess* TWebBrowser::EnsurePage() {
    if (process_) return process_;
    // The engine hands over its spare process or starts one; null means no process could be
    // started.
    TWebKitProcess* process = engine_.TakeProcess();
    if (!process) {
        if (view_)
            view_->ShowNotice(QStringLiteral("无法显示此网页"),
                              QStringLiteral("兼容内核无法启动。"), {});
        return nullptr;
    }
    Bind(process);
    // kOpen makes the page in the process, so it must go before the settings sent below.
    Send({{"t", M::kOpen}});
    // What the browser set for the view holds for its page, whichever process it is in.
    if (zoom_ != 1.0) Send({{"t", M::kZoom}, {"factor", zoom_}});
    if (encoding_ != kDefaultTextEncoding) Send({{"t", M::kEncoding}, {"charset", encoding_}});
    if (!popupsAllowed_) Send({{"t", M::kPopups}, {"allowed", false}});
    return process_;
}

int TWebBrowser::AdoptInProcess(TWebKitProcess* process) {
    // Returns 0 when the view is already bound or there is no process. Unlike EnsurePage it sends
    // no kOpen, and it does not send the encoding.
    if (process_ || !process) return 0;
    Bind(process);
    openedByScript_ = true;
    // The page is made when the process has the answer; these reach it after.
    if (zoom_ != 1.0) Send({{"t", M::kZoom}, {"factor", zoom_}});
    if (!popupsAllowed_) Send({{"t", M::kPopups}, {"allowed", false}});
    return page_;
}

void TWebBrowser::Send(nlohmann::json message, const std::string& data) {
    if (!process_) return;
    // Every message carries page_, because one process serves several pages and routes by this
    // number.
    message["page"] = page_;
    process_->Send(message, data);
}

bool TWebBrowser::Ask(nlohmann::json message, TAnswer answer, const std::string& data) {
    if (!process_) return false;
    // Request numbers start at 1 and only grow in this view, so each pending callback has its own
    // key. The callback is stored before the message goes out.
    const int64_t req = ++nextRequest_;
    pending_[req] = std::move(answer);
    message["req"] = req;
    Send(message, data);
    return true;
}

void TWebBrowser::Load(const std::string& url) {
    // Only the shell loads, and only what the address rule let through: a local file here is
    // one the user opened, and its folder is the page's to show.
    const QUrl address = QUrl::fromUserInput(QString::fromStdString(url));
    // The folder is recorded before any page exists, so Bind grants it as well. For a local file's
    // address, the folder holding that file is added.
    if (address.isLocalFile()) files_.GrantFolderOf(address.toLocalFile().toStdString());
    if (!EnsurePage()) return;
    // Granted again because the folder may be new and the process may have been bound earlier.
    process_->Grant(files_.Folders());
    Send({{"t", M::kLoad}, {"url", url}});
}

std::string TWebBrowser::Url() const {
    // A page that has reported no address yet reads as about:blank.
    return url_.empty() ? std::string("about:blank") : url_;
}

void TWebBrowser::GoBack() {
    Send({{"t", M::kBack}});
}

void TWebBrowser::GoForward() {
    Send({{"t", M::kForward}});
}

bool TWebBrowser::CanGoBack() const {
    // index_ stays -1 until the process reports a list, so both back and forward are false before
    // then.
    return index_ > 0;
}

bool TWebBrowser::CanGoForward() const {
    return index_ >= 0 && index_ + 1 < static_cast<int>(entries_.size());
}

std::string TWebBrowser::EntryUrl(int offset) const {
    // With three entries and index_ 1, an offset of -1 gives entries_[0]; an offset of 2 gives
    // index 3, which is past the end, so the result is an empty string.
    const int index = index_ + offset;
    return index_ < 0 || index < 0 || index >= static_cast<int>(entries_.size()) ? std::string()
                                                                                 : entries_[index];
}

void TWebBrowser::GoBy(int offset) {
    // Nothing is sent for offset 0, for an offset outside the list, or for an entry the process
    // reported as empty.
    if (!EntryUrl(offset).empty() && offset != 0) Send({{"t", M::kGoBy}, {"offset", offset}});
}

void TWebBrowser::Reload() {
    // After a crash the process is cleared and the notice is showing, so a reload makes the page
    // again through Revive; a kReload message would have no process to go to.
    if (!process_ && (view_ && view_->NoticeShown())) return Revive();
    Send({{"t", M::kReload}});
}

void TWebBrowser::StopLoad() {
    Send({{"t", M::kStop}});
}

void TWebBrowser::EditCommand(TEditCommand command) {
    Send({{"t", M::kEdit}, {"command", static_cast<int>(command)}});
}

void TWebBrowser::SaveTarget(TSaveTarget target) {
    Send({{"t", M::kSaveTarget}, {"target", static_cast<int>(target)}});
}

void TWebBrowser::Find(const std::string& text, bool forward, bool matchCase,
                       std::function<void(bool found)> found) {
    // With no page, found gets false at once. If the process goes later, the "gone" answer has no
    // "found" flag, so found also gets false.
    const bool asked =
        Ask({{"t", M::kFind}, {"text", text}, {"forward", forward}, {"matchCase", matchCase}},
            [found](const nlohmann::json& m, const std::string&) {
                if (found) found(Flag(m, "found"));
            });
    if (!asked && found) found(false);
}

void TWebBrowser::StopFind() {
    Send({{"t", M::kStopFind}});
}

void TWebBrowser::SetZoomFactor(double factor) {
    // Stored even when Send drops the message, so a page made later in a new process still gets
    // this zoom.
    zoom_ = factor;
    Send({{"t", M::kZoom}, {"factor", factor}});
}

void TWebBrowser::RestoreHistory(const std::string& state, int scrollX, int scrollY) {
    // EnsurePage comes first so a view without a page takes a process. The saved list travels as
    // the message's data, beside the scroll offsets.
    if (EnsurePage()) Send({{"t", M::kRestore}, {"x", scrollX}, {"y", scrollY}}, state);
}

void TWebBrowser::AskPageState(std::function<void(const TPageState&)> answer) {
    const bool asked =
        Ask({{"t", M::kPageState}}, [answer](const nlohmann::json& m, const std::string&) {
            TPageState state;
            state.keepAwake = Flag(m, "keepAwake");
            // Scroll offsets arrive as 64-bit integers and are narrowed to int.
            state.scrollX = static_cast<int>(Int(m, "x"));
            state.scrollY = static_cast<int>(Int(m, "y"));
            answer(state);
        });
    // Without a page there is nothing to keep awake.
    if (!asked) answer(TPageState{});
}

void TWebBrowser::AskDocumentSource(bool fetch,
                                    std::function<void(const TDocumentSource&)> answer) {
    Ask({{"t", M::kSource}, {"fetch", fetch}},
        [answer](const nlohmann::json& m, const std::string& data) {
            // A "gone" answer returns without calling answer. Only the first 65536 bytes of the
            // source are kept.
            if (Flag(m, "gone")) return;
            TDocumentSource source;
            source.charset = Text(m, "charset");
            source.declaredInPage = Flag(m, "declared");
            source.contentType = Text(m, "contentType");
            source.bytes = data.substr(0, 65536);
            answer(source);
        });
}

void TWebBrowser::SetTextEncoding(const std::string& charset) {
    encoding_ = charset;
    Send({{"t", M::kEncoding}, {"charset", charset}});
}

void TWebBrowser::ReadDocumentAs(const std::string& charset) {
    // Unlike SetTextEncoding, this charset is not stored, so a page made anew does not get it.
    Send({{"t", M::kReadAs}, {"charset", charset}});
}

void TWebBrowser::SetPopupsAllowed(bool allowed) {
    popupsAllowed_ = allowed;
    Send({{"t", M::kPopups}, {"allowed", allowed}});
}

QWidget* TWebBrowser::CreateInspector(QWidget* parent) {
    if (!process_) return nullptr;
    // The inspector is made in the same process and refers to the inspected page by page_. It is
    // owned by the returned widget; the result is null while there is no process.
    return (new TWebKitDevTools(*process_, page_, parent))->View();
}
