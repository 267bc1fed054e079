/*
 * Runs one process of the engine over a Unix socket pair and routes what it says. Start hands the
 * child one end as descriptor 3 and wraps the other in a TMessageChannel. Handle deals with hello,
 * pong, file reads and cookie reports itself, and passes the rest to the page attached under the
 * frame's "page" number. A 500 ms timer pings, and a ping left unanswered for 2000 ms turns a
 * running process unresponsive, but not while owed_ counts requests the browser has yet to answer.
 * Ended is reached from a closed channel or from Kill and runs once: the pages hear of it, they
 * are dropped, and the engine is told.
 */
#include "engines/webkit/TWebKitProcess.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <QUrl>

#include "common/Log.h"
#include "engines/shared/MessageFields.h"
#include "engines/shared/TMessageChannel.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit/TWebKitEngine.h"

namespace M = WebKitMessages;
using MessageFields::Int;
using MessageFields::Text;

namespace {
// The timer's tick: a new ping goes out only on a tick that finds none outstanding.
constexpr int kPingEveryMs = 500;
// A ping outstanding this long (about four ticks) marks a running process unresponsive.
constexpr qint64 kUnansweredMs = 2000;
}  // namespace

// The timer is started only by a successful Start, so a process that never started never pings.
TWebKitProcess::TWebKitProcess(TWebKitEngine& engine) : engine_(engine) {
    ping_.setInterval(kPingEveryMs);
    connect(&ping_, &QTimer::timeout, this, [this] { Ping(); });
}

// Destruction does not go through Ended, so neither the pages nor the engine hear of it from here.
TWebKitProcess::~TWebKitProcess() {
    if (channel_) channel_->Close();
    child_.Kill();
}

bool TWebKitProcess::Start(const TChildProcess::TOptions& base) {
    int pair[2];
    // SOCK_CLOEXEC keeps both ends out of any other program the browser starts.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    TChildProcess::TOptions options = base;
    options.descriptors[3] = pair[1];
    const bool started = child_.Start(options);
    // The browser's copy of the child's end is closed in every case: while it stayed open, the
    // child's exit would never show as the end of the stream on pair[0].
    close(pair[1]);
    if (!started) {
        close(pair[0]);
        WriteLog("the compatibility engine cannot start: " + child_.Error());
        return false;
    }
    channel_ = std::make_unique<TMessageChannel>(pair[0]);
    channel_->OnFrame = [this](TFrame& frame) { Handle(frame); };
    channel_->OnClosed = [this] { Ended(); };
    pingSentAt_ = QDateTime::currentMSecsSinceEpoch();
    ping_.start();
    return true;
}

// Once the process is Gone, or before it started, messages are dropped without a word.
void TWebKitProcess::Send(const nlohmann::json& message, const std::string& data) {
    if (channel_ && state_ != TState::Gone) channel_->Send(message, data);
}

// owed_ never goes below zero, even for an answer to a request that was never counted.
void TWebKitProcess::Answer(int64_t req, nlohmann::json answer) {
    if (owed_ > 0) --owed_;
    // The time it waited for the browser does not count against it.
    if (pingSent_ != 0) pingSentAt_ = QDateTime::currentMSecsSinceEpoch();
    // These two fields overwrite any of the same name the caller put into the answer.
    answer["t"] = M::kAnswer;
    answer["req"] = req;
    Send(answer);
}

// The number comes from the engine's counter, shared by all its processes, so no two pages
// anywhere get the same one: the first page gets 1, the next 2.
int TWebKitProcess::Attach(TWebKitPage* view) {
    const int page = engine_.NextPageId();
    pages_[page] = view;
    return page;
}

// An unknown or already detached number does nothing, so a second Detach sends no second close.
// The last page going makes the process idle for the engine.
void TWebKitProcess::Detach(int page) {
    if (pages_.erase(page) == 0) return;
    Send({{"t", M::kClose}, {"page", page}});
    if (pages_.empty()) engine_.ProcessIdle(this);
}

// Ended runs at once, before the channel notices, so the pages hear now; the later close finds the
// state Gone and returns.
void TWebKitProcess::Kill() {
    child_.Kill();
    Ended();
}

// Only the clock starts again: the state stays Unresponsive until a pong comes in.
void TWebKitProcess::KeepWaiting() {
    pingSentAt_ = QDateTime::currentMSecsSinceEpoch();
}

void TWebKitProcess::SetState(TState state) {
    if (state_ == state) return;
    state_ = state;
    // A page's answer may close another of the process's pages.
    const std::map<int, TWebKitPage*> pages = pages_;
    // Numbers erased by an earlier page's handler during the loop are skipped.
    for (const auto& [id, view] : pages)
        if (pages_.count(id)) view->ProcessStateChanged();
}

void TWebKitProcess::Ping() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // While the browser owes answers, the clock starts again on each tick, so an outstanding ping
    // is at most 500 ms old when the last answer goes out.
    if (owed_ > 0) {
        pingSentAt_ = now;
        return;
    }
    if (pingSent_ != 0) {
        // Only a Running process becomes unresponsive: one still Starting (no hello yet) stays
        // Starting however long it is silent.
        if (now - pingSentAt_ >= kUnansweredMs && state_ == TState::Running)
            SetState(TState::Unresponsive);
        return;
    }
    // One counter for all processes, so a pong can only match the ping its own process was sent.
    static int64_t next = 0;
    pingSent_ = ++next;
    pingSentAt_ = now;
    Send({{"t", M::kPing}, {"n", pingSent_}});
}

void TWebKitProcess::Ended() {
    if (state_ == TState::Gone) return;
    ping_.stop();
    if (channel_) channel_->Close();
    // The socket may close a moment before the process is gone: then it is collected when this
    // object goes.
    WriteLog(child_.Ended() ? "a compatibility-engine process ended (" +
                                  std::to_string(child_.ExitStatus()) + ")"
                            : std::string("a compatibility-engine process closed its channel"));
    // The pages hear of the change before they are dropped; afterwards Detach of their numbers
    // finds nothing and does not report the process idle.
    SetState(TState::Gone);
    pages_.clear();
    engine_.ProcessGone(this);
}

void TWebKitProcess::Handle(TFrame& frame) {
    const nlohmann::json& m = frame.message;
    const std::string type = Text(m, "t");
    if (type == M::kHello) {
        // A program of another version is killed, which ends this object as Gone.
        if (Int(m, "v") != M::kVersion) {
            WriteLog("the compatibility engine's program is of another version; it is not used");
            Kill();
            return;
        }
        // Hello moves only Starting to Running; a hello after that changes nothing.
        if (state_ == TState::Starting) SetState(TState::Running);
        return;
    }
    if (type == M::kPong) {
        // Only a pong with the outstanding number clears it, but any pong brings an unresponsive
        // process back to Running.
        if (Int(m, "n") == pingSent_) pingSent_ = 0;
        if (state_ == TState::Unresponsive) SetState(TState::Running);
        return;
    }
    if (type == M::kReadFile) {
        std::string bytes;
        const QUrl url(QString::fromStdString(Text(m, "url")));
        // Only file URLs, and only what files_ allows, are read; otherwise the answer has ok false
        // and an empty body.
        const bool ok = url.isLocalFile() && files_.Read(url.toLocalFile().toStdString(), bytes);
        Send({{"t", M::kFile}, {"req", Int(m, "req")}, {"ok", ok}}, bytes);
        return;
    }
    if (type == M::kCookiesSet) {
        engine_.CookiesSetByPage(this, Text(m, "url"), frame.data);
        return;
    }
    // Every other message belongs to a page.
    const int page = static_cast<int>(Int(m, "page"));
    auto it = pages_.find(page);
    if (type == M::kRequest) {
        // A request counts as owed before the page is looked up; one for an unknown page is
        // answered at once with an empty answer, which takes the count back off.
        ++owed_;
        if (it == pages_.end()) return Answer(Int(m, "req"), {});
        it->second->HandleRequest(m);
        return;
    }
    // Messages for pages no longer attached are dropped.
    if (it != pages_.end()) it->second->Handle(m, frame.data);
}
