/*
 * Speaks the DevTools protocol over two pipe ends made non-blocking: Qt socket notifiers call Read
 * when bytes arrive and Write when the outgoing buffer can drain. Call numbers each command with a
 * rising id, queues its NUL-ended JSON in out_ and keeps its answer in pending_ under that id.
 * Read gathers bytes into in_, splits them at NULs, and passes a message with an id to its waiting
 * answer and any other message to OnEvent. Close tears everything down once and reports through
 * OnClosed on a later turn of the event loop, not inside the call that closed.
 */
#include "engines/chromium/TCdpConnection.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include "common/BoundedJson.h"
#include "engines/shared/MessageFields.h"

namespace {
// A screenshot of a whole page or a printed PDF comes as base64 in one message.
constexpr size_t kMaxMessageBytes = 512u * 1024 * 1024;
// Nesting limit handed to ParseBoundedJson together with the size limit.
constexpr int kMaxDepth = 200;
}  // namespace

TCdpConnection::TCdpConnection(int toChromium, int fromChromium, QObject* parent)
    : QObject(parent), writeFd_(toChromium), readFd_(fromChromium) {
    // Non-blocking, so read and write return EAGAIN rather than stall the UI thread on an empty or
    // full pipe.
    fcntl(writeFd_, F_SETFL, fcntl(writeFd_, F_GETFL) | O_NONBLOCK);
    fcntl(readFd_, F_SETFL, fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    reader_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    writer_ = new QSocketNotifier(writeFd_, QSocketNotifier::Write, this);
    // Stays off until out_ keeps bytes a write could not take; on a writable pipe it would
    // otherwise fire over and over.
    writer_->setEnabled(false);
    connect(reader_, &QSocketNotifier::activated, this, [this] { Read(); });
    connect(writer_, &QSocketNotifier::activated, this, [this] { Write(); });
}

TCdpConnection::~TCdpConnection() {
    // Cleared first so that Close schedules no callback for an object being destroyed.
    OnClosed = nullptr;
    Close();
}

void TCdpConnection::Call(const std::string& method, nlohmann::json params,
                          const std::string& session, TAnswer answer) {
    // Once closed, commands are dropped and their answers are never called.
    if (readFd_ < 0) return;
    const int64_t id = ++nextId_;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!session.empty()) message["sessionId"] = session;
    // A command without an answer gets no entry, so Read skips its reply.
    if (answer) pending_[id] = std::move(answer);
    // The replace handler turns invalid UTF-8 in strings into replacement characters instead of
    // throwing.
    out_ += message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out_.push_back('\0');
    Write();
}

void TCdpConnection::Write() {
    while (!out_.empty() && writeFd_ >= 0) {
        const ssize_t n = write(writeFd_, out_.data(), out_.size());
        if (n > 0) {
            out_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // A write of zero bytes or any other error closes the connection.
        return Close();
    }
    if (writer_) writer_->setEnabled(!out_.empty());
}

void TCdpConnection::Read() {
    char buffer[65536];
    while (readFd_ >= 0) {
        const ssize_t n = read(readFd_, buffer, sizeof buffer);
        if (n > 0) {
            in_.append(buffer, static_cast<size_t>(n));
            // The limit is on in_ as a whole: everything read in this call plus any unfinished
            // tail, not a single message.
            if (in_.size() > kMaxMessageBytes) return Close();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return Close();  // Chromium went
    }
    size_t start = 0;
    // Example: in_ holding "{A}\0{B}\0{C" handles two messages, start ends after the second NUL,
    // and "{C" waits for more bytes.
    for (size_t end; (end = in_.find('\0', start)) != std::string::npos; start = end + 1) {
        const nlohmann::json message =
            ParseBoundedJson(in_.substr(start, end - start), {kMaxMessageBytes, kMaxDepth});
        // One message that is not a JSON object closes the whole connection and drops everything
        // after it.
        if (message.is_discarded() || !message.is_object()) {
            in_.clear();
            return Close();
        }
        const std::string session = MessageFields::Text(message, "sessionId");
        if (message.contains("id")) {
            auto it = pending_.find(MessageFields::Int(message, "id"));
            if (it == pending_.end()) continue;
            // Moved out and erased before being called, so an answer that issues a new Call
            // changes pending_ safely.
            TAnswer answer = std::move(it->second);
            pending_.erase(it);
            const nlohmann::json none = nlohmann::json::object();
            // An absent result becomes an empty object; an absent error becomes null.
            answer(message.contains("result") ? message["result"] : none,
                   message.contains("error") ? message["error"] : nlohmann::json());
        } else if (OnEvent) {
            OnEvent(MessageFields::Text(message, "method"),
                    message.contains("params") ? message["params"] : nlohmann::json::object(),
                    session);
        }
        // A handler may have closed the connection.
        if (readFd_ < 0) return;
    }
    // Only the unfinished tail after the last NUL stays.
    in_.erase(0, start);
}

void TCdpConnection::Close() {
    // A negative readFd_ marks the connection closed, so a second Close does nothing.
    if (readFd_ < 0) return;
    delete reader_;
    delete writer_;
    reader_ = nullptr;
    writer_ = nullptr;
    close(readFd_);
    close(writeFd_);
    readFd_ = writeFd_ = -1;
    // Answers still waiting are dropped uncalled.
    pending_.clear();
    if (OnClosed)
        QTimer::singleShot(0, this, [this] {
            if (OnClosed) OnClosed();
        });
}
