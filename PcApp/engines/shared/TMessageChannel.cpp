/*
 * Runs framed messages over a socket descriptor: incoming bytes go into a TFrameStream, and
 * Dispatch hands each whole frame to OnFrame, while WaitForFrame lets a caller block for the next
 * frame itself. A disconnect or a malformed frame goes through Fail, which closes once and reports
 * OnClosed later from the event loop; Close ends the channel without that report.
 */
#include "engines/shared/TMessageChannel.h"

#include <QLocalSocket>
#include <QTimer>

TMessageChannel::TMessageChannel(int fd, QObject* parent)
    : QObject(parent), socket_(new QLocalSocket(this)) {
    // A descriptor the socket refuses leaves the channel closed with no signals connected, so Send
    // does nothing.
    if (!socket_->setSocketDescriptor(fd)) {
        open_ = false;
        return;
    }
    connect(socket_, &QLocalSocket::readyRead, this, [this] { Read(); });
    connect(socket_, &QLocalSocket::disconnected, this, [this] { Fail(); });
}

TMessageChannel::~TMessageChannel() {
    OnClosed = nullptr;
    OnFrame = nullptr;
}

void TMessageChannel::Send(const nlohmann::json& message, const std::string& data) {
    if (!open_) return;
    const std::string bytes = TFrameStream::Encode(message, data);
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_->flush();
}

qint64 TMessageChannel::Unsent() const {
    return socket_->bytesToWrite();
}

void TMessageChannel::Close() {
    // OnClosed is cleared so that a failure already queued reports nothing; with open_ false, Fail
    // ignores the disconnect that abort raises.
    OnClosed = nullptr;
    open_ = false;
    socket_->abort();
}

void TMessageChannel::Read() {
    // WaitForFrame reads for itself.
    if (waiting_) return;
    const QByteArray bytes = socket_->readAll();
    if (!stream_.Append(bytes.constData(), static_cast<size_t>(bytes.size()))) return Fail();
    Dispatch();
}

void TMessageChannel::Dispatch() {
    // A handler that waits (a dialog's loop) sees no further frame until it returns; the rest
    // are handed on after it, in order.
    if (dispatching_) return;
    dispatching_ = true;
    // A handler that calls Close stops delivery of the frames still buffered.
    while (open_) {
        std::optional<TFrame> frame = stream_.Next();
        if (!frame) break;
        if (OnFrame) OnFrame(*frame);
    }
    dispatching_ = false;
    if (stream_.Broken()) Fail();
}

void TMessageChannel::Fail() {
    if (!open_) return;
    open_ = false;
    socket_->abort();
    // Closing may delete this channel's owner: after the handler that saw the failure.
    QTimer::singleShot(0, this, [this] {
        if (OnClosed) OnClosed();
    });
}

std::optional<TFrame> TMessageChannel::WaitForFrame() {
    waiting_ = true;
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{waiting_};
    while (open_) {
        if (std::optional<TFrame> frame = stream_.Next()) return frame;
        if (stream_.Broken()) {
            Fail();
            break;
        }
        socket_->flush();
        // No timeout: the flush above sends any question out before this blocks until the answer
        // comes or the socket disconnects.
        if (!socket_->waitForReadyRead(-1)) {
            Fail();
            break;
        }
        const QByteArray bytes = socket_->readAll();
        if (!stream_.Append(bytes.constData(), static_cast<size_t>(bytes.size()))) Fail();
    }
    return std::nullopt;
}
