/*
 * Implements the shell's engine view for one Chromium page. Commands from the shell become
 * DevTools calls on the page's session over the engine's shared connection, and questions about
 * the page become scripts evaluated in it whose values come back through callbacks. Until the
 * engine attaches a session, Load keeps the address in pending_ and asks the engine for a page
 * once, and Call returns false. Address, title and the back/forward list are read from fields that
 * the class's event handlers fill. SaveHistory writes a marked JSON text. RestoreHistory first
 * tries to take over the live page from another view, and otherwise loads only the entry that was
 * shown.
 */
#include "engines/chromium/TChromium.h"

#include <atomic>

#include "common/BoundedJson.h"
#include "engines/chromium/ChromiumAddresses.h"
#include "engines/chromium/ChromiumScripts.h"
#include "engines/chromium/TCdpConnection.h"
#include "engines/chromium/TChromiumEngine.h"
#include "engines/chromium/TChromiumOutput.h"
#include "engines/chromium/TChromiumProcess.h"
#include "engines/embed/TForeignView.h"
#include "engines/shared/MessageFields.h"

using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Text;

namespace {

// Process-wide and atomic: ids start at 1, and each view takes the next one.
std::atomic<uint32_t> nextBrowserId{1};

// The saved form of a back/forward list: the addresses and where the page stood.
constexpr char kHistoryMark[] = "chromium-history:";

}  // namespace

TChromium::TChromium(TChromiumEngine& engine, QWidget* parent)
    : engine_(engine),
      view_(new TForeignView(parent)),
      output_(std::make_unique<TChromiumOutput>(*this)),
      id_(nextBrowserId++) {
    view_->setObjectName(QStringLiteral("ChromiumPage"));
    // A widget its owner deletes first (with its window) is not deleted again: the view hears
    // of it before anyone else does.
    QObject::connect(view_, &QObject::destroyed, [this] { view_ = nullptr; });
    // When the engine has already failed, the view reports it at once.
    if (!engine_.Problem().empty()) EngineFailed(engine_.Problem());
}

TChromium::~TChromium() {
    closing_ = true;
    engine_.Forget(this);
    // Closes the page in Chromium only when there is one and a connection, with no answer awaited.
    if (!targetId_.empty() && engine_.Process().Cdp())
        engine_.Process().Cdp()->Call("Target.closeTarget", {{"targetId", targetId_}});
    // Deleting a null pointer does nothing, so a view its owner has already deleted is not deleted
    // twice.
    delete view_.data();
}

QWidget* TChromium::Widget() {
    return view_;
}

TPageOutput& TChromium::Output() {
    return *output_;
}

bool TChromium::Call(const std::string& method, nlohmann::json params, TAnswer answer) {
    TCdpConnection* cdp = engine_.Process().Cdp();
    if (session_.empty() || !cdp) return false;
    // Guards the answer: it is dropped when the view is deleted before Chromium replies.
    QPointer<TChromium> self = this;
    cdp->Call(method, std::move(params), session_,
              [self, answer](const nlohmann::json& result, const nlohmann::json& error) {
                  if (self && answer) answer(result, error);
              });
    return true;
}

bool TChromium::Evaluate(const std::string& expression,
                         std::function<void(const nlohmann::json&)> value, bool mainWorld) {
    nlohmann::json params = {
        {"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}};
    // Without mainWorld the script runs in the browser's own world once its context id is known.
    // While that id is still 0, it runs in the page's default context.
    if (!mainWorld && isolatedWorld_ != 0) params["contextId"] = isolatedWorld_;
    return Call("Runtime.evaluate", params,
                [value](const nlohmann::json& result, const nlohmann::json&) {
                    if (!value) return;
                    // Takes result.result.value. A missing result or value gives null, and so does
                    // an error reply, since error is ignored here.
                    value(result.contains("result") && result["result"].is_object()
                              ? result["result"].value("value", nlohmann::json())
                              : nlohmann::json());
                });
}

void TChromium::Load(const std::string& url) {
    if (session_.empty()) {
        pending_ = url;
        // A page is made once, for the first address.
        if (targetId_.empty() && !pendingRequested_) {
            pendingRequested_ = true;
            engine_.RequestPage(this);
        }
        return;
    }
    Navigate(url);
}

void TChromium::Navigate(const std::string& url) {
    Call("Page.navigate", {{"url", ChromiumAddresses::ToChromium(url)}});
}

std::string TChromium::Url() const {
    return url_.empty() ? std::string("about:blank") : url_;
}

bool TChromium::CanGoForward() const {
    // An index_ of -1 means Chromium has reported no list yet.
    return index_ >= 0 && index_ + 1 < static_cast<int>(entries_.size());
}

std::string TChromium::EntryUrl(int offset) const {
    const int index = index_ + offset;
    // Example: with 3 entries and index_ 1, offset 1 gives entries_[2], while offset 2 reaches
    // index 3 and gives an empty string.
    return index_ < 0 || index < 0 || index >= static_cast<int>(entries_.size()) ? std::string()
                                                                                 : entries_[index];
}

void TChromium::GoBy(int offset) {
    const int index = index_ + offset;
    // Checked against entryIds_ rather than entries_. Offset 0 is ignored, so GoBy never reloads.
    if (offset == 0 || index < 0 || index >= static_cast<int>(entryIds_.size())) return;
    Call("Page.navigateToHistoryEntry", {{"entryId", entryIds_[index]}});
}

void TChromium::Reload() {
    // With no session, or a notice shown in the view, the page is made again instead of being
    // reloaded.
    if (session_.empty()) return Revive();
    if (view_ && view_->NoticeShown()) return Revive();
    Call("Page.reload");
}

void TChromium::StopLoad() {
    Call("Page.stopLoading");
}

void TChromium::EditCommand(TEditCommand command) {
    // The TEditCommand value indexes this array, so its order must follow the enum's.
    static const char* const commands[] = {"cut", "copy", "paste", "selectAll"};
    // A rawKeyDown carrying an editing command makes Chromium run that command; the keyUp
    // completes the key press.
    Call("Input.dispatchKeyEvent",
         {{"type", "rawKeyDown"}, {"commands", {commands[static_cast<int>(command)]}}});
    Call("Input.dispatchKeyEvent", {{"type", "keyUp"}});
}

void TChromium::SaveTarget(TSaveTarget target) {
    // Uses the addresses of the last right click: Image takes the image, any other target the
    // link. With no address, nothing happens.
    const std::string url = target == TSaveTarget::Image ? menu_.imageUrl : menu_.linkUrl;
    if (!url.empty()) DownloadOffered(url, "");
}

void TChromium::Find(const std::string& text, bool forward, bool matchCase,
                     std::function<void(bool found)> found) {
    // From the start of the page for a new text, from the last match for the same one.
    const bool fresh = text != findText_;
    findText_ = text;
    // JSON-quoting escapes the text. The arguments are: case sensitivity, backwards = !forward,
    // wrap around, not whole word, search in frames, no dialog. Example: "a", forward, ignoring
    // case gives window.find("a",false,false,true,false,true,false).
    const std::string script =
        std::string("(function(){") + (fresh ? "getSelection().removeAllRanges();" : "") +
        "return window.find(" + nlohmann::json(text).dump() + "," + (matchCase ? "true" : "false") +
        "," + (forward ? "false" : "true") + ",true,false,true,false);})()";
    const bool asked = Evaluate(
        script,
        [found](const nlohmann::json& value) {
            if (found) found(value.is_boolean() && value.get<bool>());
        },
        true);
    // With no session, the text counts as not found at once.
    if (!asked && found) found(false);
}

void TChromium::StopFind() {
    findText_.clear();
    Evaluate("getSelection().removeAllRanges()", nullptr, true);
}

void TChromium::SetZoomFactor(double factor) {
    zoom_ = factor;
    // The factor is kept in zoom_ but sent only once the tab id is known. std::to_string writes
    // six decimals, so 1.25 goes as "1.250000".
    if (tabId_ != 0)
        engine_.Process().Bridge("skrZoom(" + std::to_string(tabId_) + "," +
                                 std::to_string(factor) + ")");
}

std::string TChromium::SaveHistory() const {
    // The page itself goes with it, to a view of another window that takes it at once.
    return kHistoryMark +
           nlohmann::json({{"urls", entries_}, {"index", index_}, {"target", targetId_}}).dump();
}

void TChromium::RestoreHistory(const std::string& state, int scrollX, int scrollY) {
    // Chromium has no call that gives a new page an old back/forward list: the page shown
    // comes back, where it was.
    const std::string mark = kHistoryMark;
    // A state without the mark is ignored.
    if (state.compare(0, mark.size(), mark) != 0) return;
    const nlohmann::json saved = ParseBoundedJson(state.substr(mark.size()));
    if (!saved.is_object() || !saved.contains("urls") || !saved["urls"].is_array()) return;
    // When another live view still holds the saved target and this view has no page yet, that view
    // hands its page over, and nothing more is loaded.
    if (TChromium* page = engine_.ViewOfTarget(Text(saved, "target"));
        page && page != this && session_.empty() && page->HandOver(*this))
        return;
    // A missing or out-of-range index, or an entry that is not a string, restores nothing.
    const int64_t index = Int(saved, "index", -1);
    if (index < 0 || index >= static_cast<int64_t>(saved["urls"].size()) ||
        !saved["urls"][index].is_string())
        return;
    // Kept for when the load finishes.
    restoreScroll_ = {scrollX, scrollY};
    Load(saved["urls"][index].get<std::string>());
}

void TChromium::AskPageState(std::function<void(const TPageState&)> answer) {
    const bool asked = Evaluate(
        PageStateScript(),
        [answer](const nlohmann::json& value) {
            TPageState state;
            // The script is expected to return [keepAwake, scrollX, scrollY]. Any other value
            // leaves the default TPageState.
            if (value.is_array() && value.size() == 3) {
                state.keepAwake = value[0].is_boolean() && value[0].get<bool>();
                state.scrollX = value[1].is_number() ? value[1].get<int>() : 0;
                state.scrollY = value[2].is_number() ? value[2].get<int>() : 0;
            }
            answer(state);
        },
        true);
    // With no session, the default state is answered at once.
    if (!asked) answer(TPageState{});
}

void TChromium::AskDocumentSource(bool fetch, std::function<void(const TDocumentSource&)> answer) {
    Evaluate(DocumentSourceScript(fetch), [answer](const nlohmann::json& value) {
        TDocumentSource source;
        // The script is expected to return [charset, declaredInPage, contentType, bytes]; any
        // other value gives an empty TDocumentSource.
        if (value.is_array() && value.size() == 4) {
            source.charset = value[0].is_string() ? value[0].get<std::string>() : "";
            source.declaredInPage = value[1].is_boolean() && value[1].get<bool>();
            source.contentType = value[2].is_string() ? value[2].get<std::string>() : "";
            // The bytes as x-user-defined characters (U+F780 + byte).
            const QString bytes = value[3].is_string()
                                      ? QString::fromStdString(value[3].get<std::string>())
                                      : QString();
            source.bytes.reserve(static_cast<size_t>(bytes.size()));
            // Keeps each character's low byte: byte 0xE9 arrives as U+F7E9 and gives 0xE9, while
            // ASCII 0x41 arrives as U+0041.
            for (const QChar c : bytes)
                source.bytes.push_back(static_cast<char>(c.unicode() & 0xFF));
        }
        answer(source);
    });
}

void TChromium::ReadDocumentAs(const std::string& charset) {
    // Only run, with no value wanted back.
    Evaluate(ReadAsScript(charset), nullptr);
}

void TChromium::SetTextEncoding(const std::string& charset) {
    encoding_ = charset;
    Intercept();
}
