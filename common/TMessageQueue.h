#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "common/TMessageTarget.h"

// A plain message target: messages wait in a queue until the owning thread takes them.
// It stands in for a window where there is none (tests, command-line tools).
class TMessageQueue : public TMessageTarget {
public:
    using TMessageTarget::Post;
    void Post(TMessage message) override;

    // Waits up to the time-out for the next message; false when none came.
    bool WaitFor(TMessage& out, std::chrono::milliseconds timeout);
    std::vector<TMessage> TakeAll();
    size_t Pending() const;

private:
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<TMessage> messages_;
};
