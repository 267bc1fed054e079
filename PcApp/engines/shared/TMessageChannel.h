#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "engines/shared/TFrameStream.h"

class QLocalSocket;

// The frames of one engine process and the browser, over one end of a socket pair handed to
// the process when it was started. Frames go out in order; frames that come in are handed to
// OnFrame one at a time, also when a handler waits in a loop of its own.
class TMessageChannel : public QObject {
public:
    // Takes the descriptor over.
    explicit TMessageChannel(int fd, QObject* parent = nullptr);
    ~TMessageChannel() override;

    void Send(const nlohmann::json& message, const std::string& data = {});
    bool IsOpen() const { return open_; }
    // Ends the connection; OnClosed is not called for it.
    void Close();

    std::function<void(TFrame& frame)> OnFrame;
    // The other side went, or sent something that is no message (it is dropped then).
    std::function<void()> OnClosed;

    // For a process that must answer before it goes on: blocks until the next frame has come
    // (nullopt when the channel closed meanwhile). OnFrame is not called for it.
    std::optional<TFrame> WaitForFrame();
    // Bytes given to Send that the socket has not taken yet.
    qint64 Unsent() const;

private:
    void Read();
    void Dispatch();
    void Fail();

    QLocalSocket* socket_;
    TFrameStream stream_;
    bool open_ = true;
    bool dispatching_ = false;
    bool waiting_ = false;
};
