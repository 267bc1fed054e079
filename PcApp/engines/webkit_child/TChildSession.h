#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engines/shared/TFrameStream.h"

class TChildKeyboard;
class TChildNetwork;
class TChildPage;
class TFileReply;
class QUrl;
class TMessageChannel;

// The compatibility engine's side of one process: the channel to the browser, the pages of
// this process (a tab's page and the windows its scripts open), and the questions a page
// must have answered before the engine goes on. The browser never waits for this process;
// this process waits for the browser only inside Ask.
class TChildSession : public QObject {
public:
    TChildSession(int fd, const QString& pagesFolder, const QString& cacheFolder);
    ~TChildSession() override;

    void Send(const nlohmann::json& message, const std::string& data = {});
    // Sends a request and waits for its answer, answering the browser's pings meanwhile and
    // keeping its other messages until the page's engine is out of the call that asked.
    // Null when the browser went (the process then ends).
    nlohmann::json Ask(nlohmann::json request);
    TChildNetwork& Network() { return *network_; }
    TChildKeyboard& Keyboard() { return *keyboard_; }
    // A page made for a window a script opened, under the number the browser gave it.
    TChildPage* AddPage(int id);
    TChildPage* Page(int id) const;
    // Asks the browser for a local file a page shows; the reply hears the answer.
    void AskFile(const QUrl& url, TFileReply* reply);

private:
    void Handle(TFrame& frame);
    void HandlePending();
    void Quit();

    std::unique_ptr<TMessageChannel> channel_;
    std::unique_ptr<TChildNetwork> network_;
    std::unique_ptr<TChildKeyboard> keyboard_;
    std::map<int, std::unique_ptr<TChildPage>> pages_;
    std::deque<TFrame> pending_;
    std::map<int64_t, QPointer<TFileReply>> files_;
    int asking_ = 0;
    int64_t nextRequest_ = 1;
};
