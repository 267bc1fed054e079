#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TMessageTarget;

// A job run in rounds on its own thread. Every caller uses it as a one-shot background job
// (synchronize false, limit 1). The thread keeps itself alive while it runs, so the caller may
// drop its reference at once; Stop through a kept reference is always safe.
class TCommonThread : public std::enable_shared_from_this<TCommonThread> {
public:
    static std::shared_ptr<TCommonThread> Create();

    void SetCallback(std::function<void()> job) { callback_ = std::move(job); }
    // Called on the worker when the loop ends by itself (limit reached, or enabled cleared);
    // not after Stop.
    std::function<void()> OnDone;
    // True: each round's job runs on the main thread through this target (WM_SYNCHRONIZE)
    // while the worker waits. Without a target the job runs on the worker.
    bool synchronize = true;
    TMessageTarget* mainThread = nullptr;
    std::atomic<bool> enabled{true};
    std::atomic<bool> paused{false};
    int limit = -1;      // rounds; -1 without limit
    int interval = 100;  // milliseconds of sleep after each round

    void Start();
    // Ends the loop at its next test; OnDone is not called.
    void Stop();
    // Waits until the loop has ended (true) or the time-out passed (false).
    bool WaitFor(int timeoutMs);

private:
    TCommonThread() = default;
    void Run();
    bool SleepInterval();

    std::function<void()> callback_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool terminated_ = false;
    bool finished_ = false;
    bool started_ = false;
};
