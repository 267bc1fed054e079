#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/TChildProcess.h"
#include "engines/shared/TFrameStream.h"
#include "engines/webkit/GrantedFiles.h"

class TMessageChannel;
class TWebKitEngine;

// What hears of one page of a process: a tab's view or a page's inspector.
class TWebKitPage {
public:
    virtual ~TWebKitPage() = default;
    virtual void Handle(const nlohmann::json& message, const std::string& data) = 0;
    // A question the process waits on; answered through TWebKitProcess::Answer.
    virtual void HandleRequest(const nlohmann::json& message) = 0;
    // The process went, stopped answering, or answers again.
    virtual void ProcessStateChanged() = 0;
};

// One process of the compatibility engine and the browser's side of its channel: the pages it
// holds, what it says of them, and whether it lives and answers. The browser never waits for
// it: a ping goes out every second, and a process that has not answered for two seconds (while
// it is not itself waiting for the browser) is unresponsive until it answers again.
class TWebKitProcess : public QObject {
public:
    enum class TState { Starting, Running, Unresponsive, Gone };

    explicit TWebKitProcess(TWebKitEngine& engine);
    ~TWebKitProcess() override;

    // Starts the program (in its sandbox when the engine has one); false when it cannot run.
    bool Start(const TChildProcess::TOptions& options);
    TState State() const { return state_; }
    pid_t Pid() const { return child_.Pid(); }

    void Send(const nlohmann::json& message, const std::string& data = {});
    // The answer to the process's request `req` (it waits for it).
    void Answer(int64_t req, nlohmann::json answer);
    // The view of a page of this process, under a number not used before.
    int Attach(TWebKitPage* view);
    void Detach(int page);
    bool HasPages() const { return !pages_.empty(); }
    // Local files the process's pages may show (folders the user opened a file of).
    void Grant(const std::set<std::string>& folders) { files_.Grant(folders); }
    // Ends the process at once; its pages hear that it is gone.
    void Kill();
    // Waits for it again after the user chose to: it has two more seconds from now.
    void KeepWaiting();

private:
    void Handle(TFrame& frame);
    void Ping();
    void Ended();
    void SetState(TState state);

    TWebKitEngine& engine_;
    TChildProcess child_;
    std::unique_ptr<TMessageChannel> channel_;
    std::map<int, TWebKitPage*> pages_;
    TState state_ = TState::Starting;
    QTimer ping_;
    int64_t pingSent_ = 0;   // the number of the ping not answered yet, 0: none
    qint64 pingSentAt_ = 0;  // when it went out (ms)
    int owed_ = 0;           // requests of the process the browser has not answered yet
    TGrantedFiles files_;
};
