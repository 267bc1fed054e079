/*
 * Runs a job in rounds on a detached worker that holds a shared reference to this object, so the
 * object lives until Run returns. Each round either calls the job directly or posts it to the main
 * thread as a WM_SYNCHRONIZE call and blocks until it has run. Between rounds the worker sleeps on
 * the condition variable that Stop signals. The loop ends on Stop, when enabled is cleared or when
 * the round limit is reached, and then it marks itself finished for WaitFor.
 */
#include "common/TCommonThread.h"

#include <chrono>
#include <exception>
#include <thread>

#include "common/Log.h"
#include "common/TMessageTarget.h"

std::shared_ptr<TCommonThread> TCommonThread::Create() {
    return std::shared_ptr<TCommonThread>(new TCommonThread());
}

void TCommonThread::Start() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (started_) return;
        started_ = true;
    }
    // shared_from_this needs an owning shared_ptr, which is why construction goes through Create.
    // A second Start returns early above.
    std::thread([self = shared_from_this()] { self->Run(); }).detach();
}

void TCommonThread::Stop() {
    enabled = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        terminated_ = true;
    }
    wake_.notify_all();
}

bool TCommonThread::WaitFor(int timeoutMs) {
    std::unique_lock<std::mutex> guard(lock_);
    return wake_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                          [this] { return finished_; });
}

bool TCommonThread::SleepInterval() {
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait_for(guard, std::chrono::milliseconds(interval), [this] { return terminated_; });
    return !terminated_;
}

void TCommonThread::Run() {
    int rounds = 0;
    bool stopped = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (terminated_) {
                stopped = true;
                break;
            }
        }
        // With limit 1 the first pass runs the job and sleeps one interval, and then this test
        // ends the loop, so OnDone runs about interval ms after the job.
        if (!enabled || (limit != -1 && rounds >= limit)) break;
        if (!paused && callback_) {
            try {
                if (synchronize && mainThread) {
                    auto call = std::make_unique<TSyncCall>(callback_);
                    std::future<void> done = call->Done();
                    TMessage message;
                    message.id = WM_SYNCHRONIZE;
                    message.payload = std::move(call);
                    mainThread->Post(std::move(message));
                    // Blocks until the main thread runs the call. If the message is dropped unrun,
                    // the payload's destructor makes get throw, and the catch below logs it.
                    done.get();
                } else {
                    callback_();
                }
            } catch (const std::exception& e) {
                WriteLog(std::string("Exception: ") + e.what());
            }
            ++rounds;
        }
        if (!SleepInterval()) {
            stopped = true;
            break;
        }
    }
    if (!stopped && OnDone) OnDone();
    {
        std::lock_guard<std::mutex> guard(lock_);
        finished_ = true;
    }
    wake_.notify_all();
}
