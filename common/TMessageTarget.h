#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>

#include "common/Messages.h"

// A message's payload. The message owns it, so it is freed exactly once, by whoever ends up
// holding the message, whether it was handled or dropped.
class TMessagePayload {
public:
    virtual ~TMessagePayload() = default;
};

// A payload that carries one value (a text, a record).
template <class T>
class TPayloadOf : public TMessagePayload {
public:
    explicit TPayloadOf(T v) : value(std::move(v)) {}
    T value;
};

struct TMessage {
    int id = 0;
    int64_t param = 0;  // a small number that travels beside the payload (a flag, an index)
    std::unique_ptr<TMessagePayload> payload;

    // The payload as the type its sender put in, or nullptr.
    template <class T>
    T* PayloadAs() const {
        auto* typed = dynamic_cast<TPayloadOf<T>*>(payload.get());
        return typed ? &typed->value : nullptr;
    }
};

// Where a worker or a window posts its messages. Post never blocks and may be called from
// any thread; the receiver handles messages on its own thread, in the order they were posted.
class TMessageTarget {
public:
    virtual ~TMessageTarget() = default;
    virtual void Post(TMessage message) = 0;

    // A message with a payload; the overload below carries only the number and param.
    template <class T>
    void PostWith(int id, T value, int64_t param = 0) {
        TMessage message;
        message.id = id;
        message.param = param;
        message.payload = std::make_unique<TPayloadOf<T>>(std::move(value));
        Post(std::move(message));
    }
    void Post(int id, int64_t param = 0) {
        TMessage message;
        message.id = id;
        message.param = param;
        Post(std::move(message));
    }
};

// WM_SYNCHRONIZE's payload: a job for the receiving thread. The sender waits on Done(); a call
// that is dropped unrun releases the sender with an error instead of leaving it waiting.
class TSyncCall : public TMessagePayload {
public:
    explicit TSyncCall(std::function<void()> job) : job_(std::move(job)) {}
    ~TSyncCall() override {
        if (!ran_) promise_.set_exception(std::make_exception_ptr(std::runtime_error("not run")));
    }
    std::future<void> Done() { return promise_.get_future(); }
    void Run() {
        ran_ = true;
        try {
            job_();
            promise_.set_value();
        } catch (...) {
            promise_.set_exception(std::current_exception());
        }
    }

private:
    std::function<void()> job_;
    std::promise<void> promise_;
    bool ran_ = false;
};

// Runs a WM_SYNCHRONIZE message's job; false for any other message.
inline bool RunSyncCall(const TMessage& message) {
    if (message.id != WM_SYNCHRONIZE) return false;
    if (auto* call = dynamic_cast<TSyncCall*>(message.payload.get())) call->Run();
    return true;
}
