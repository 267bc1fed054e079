#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

class QSocketNotifier;

// The DevTools protocol over the pipe Chromium was started with (--remote-debugging-pipe): JSON
// texts ended by a NUL, commands on the browser's end, answers and events on Chromium's. No
// port is opened: only this browser speaks to its Chromium. What Chromium writes is read
// within bounds like any outside input; the browser never waits for an answer.
class TCdpConnection : public QObject {
public:
    using TAnswer = std::function<void(const nlohmann::json& result, const nlohmann::json& error)>;
    using TEvent = std::function<void(const std::string& method, const nlohmann::json& params,
                                      const std::string& session)>;

    // toChromium: the end Chromium reads (its fd 3); fromChromium: the end it writes (its fd 4).
    // Both are taken over.
    TCdpConnection(int toChromium, int fromChromium, QObject* parent = nullptr);
    ~TCdpConnection() override;

    // Sends a command (to a page's session when session is not empty); the answer comes to
    // `answer` once, or never when the connection closes first.
    void Call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
              const std::string& session = {}, TAnswer answer = nullptr);
    bool IsOpen() const { return readFd_ >= 0; }

    TEvent OnEvent;
    // Chromium closed its end or wrote what is no message.
    std::function<void()> OnClosed;

private:
    void Read();
    void Write();
    void Close();

    int writeFd_;
    int readFd_;
    QSocketNotifier* reader_;
    QSocketNotifier* writer_;
    std::string in_;
    std::string out_;
    int64_t nextId_ = 0;
    std::map<int64_t, TAnswer> pending_;
};
