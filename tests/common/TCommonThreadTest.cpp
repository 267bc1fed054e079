/*
 * Tests a worker that runs a callback every interval milliseconds: limit caps the runs, paused
 * skips rounds, Stop ends the loop, and OnDone runs only when the limit is reached. With
 * synchronize left on, each run is posted to mainThread as WM_SYNCHRONIZE and the worker waits
 * until the receiver calls RunSyncCall or drops the message. TMessageQueue carries messages whose
 * payloads keep their type.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/TCommonThread.h"
#include "common/TMessageQueue.h"

TEST(TCommonThread, OneShotJobRunsOnceOnTheWorkerAndCallsOnDone) {
    auto thread = TCommonThread::Create();
    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
    std::thread::id jobThread;
    // Runs the callback on the worker itself instead of posting it to a main thread.
    thread->synchronize = false;
    thread->limit = 1;
    thread->interval = 10;
    thread->SetCallback([&] {
        jobThread = std::this_thread::get_id();
        ++runs;
    });
    thread->OnDone = [&] { done = true; };
    thread->Start();
    // WaitFor returns true once the thread has finished within the given milliseconds.
    ASSERT_TRUE(thread->WaitFor(5000));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(done);
    EXPECT_NE(jobThread, std::this_thread::get_id());
}

TEST(TCommonThread, StopEndsTheLoopWithoutOnDone) {
    auto thread = TCommonThread::Create();
    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
    thread->synchronize = false;
    thread->interval = 5;
    thread->SetCallback([&] { ++runs; });
    thread->OnDone = [&] { done = true; };
    thread->Start();
    while (runs < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stop ends a loop that has no limit, and a stopped loop does not call OnDone.
    thread->Stop();
    ASSERT_TRUE(thread->WaitFor(5000));
    EXPECT_FALSE(done);
}

TEST(TCommonThread, PausedRoundsDoNotCountTowardsTheLimit) {
    auto thread = TCommonThread::Create();
    std::atomic<int> runs{0};
    thread->synchronize = false;
    thread->interval = 5;
    thread->limit = 2;
    // Rounds skipped while paused do not count towards the two-run limit.
    thread->paused = true;
    thread->SetCallback([&] { ++runs; });
    thread->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(runs, 0);
    // A zero timeout only polls; the thread has not finished.
    EXPECT_FALSE(thread->WaitFor(0));
    thread->paused = false;
    ASSERT_TRUE(thread->WaitFor(5000));
    EXPECT_EQ(runs, 2);
}

TEST(TCommonThread, SynchronizedJobRunsOnTheReceivingThread) {
    TMessageQueue mainThread;
    auto thread = TCommonThread::Create();
    std::thread::id jobThread;
    thread->mainThread = &mainThread;
    thread->limit = 1;
    thread->interval = 1;
    thread->SetCallback([&] { jobThread = std::this_thread::get_id(); });
    thread->Start();
    TMessage message;
    ASSERT_TRUE(mainThread.WaitFor(message, std::chrono::seconds(5)));
    EXPECT_EQ(message.id, WM_SYNCHRONIZE);
    // The worker blocks until the posted call is run, so it cannot finish yet.
    EXPECT_FALSE(thread->WaitFor(50));  // the worker waits for the main thread
    // RunSyncCall runs the job on the calling thread and returns true.
    EXPECT_TRUE(RunSyncCall(message));
    ASSERT_TRUE(thread->WaitFor(5000));
    EXPECT_EQ(jobThread, std::this_thread::get_id());
}

TEST(TCommonThread, DroppedSynchronizeReleasesTheWorker) {
    TMessageQueue mainThread;
    auto thread = TCommonThread::Create();
    std::atomic<bool> ran{false};
    thread->mainThread = &mainThread;
    thread->limit = 1;
    thread->SetCallback([&] { ran = true; });
    thread->Start();
    TMessage message;
    ASSERT_TRUE(mainThread.WaitFor(message, std::chrono::seconds(5)));
    // Replacing the message destroys its payload unrun, and that alone releases the waiting worker
    // to finish.
    message = TMessage();  // the receiver went away: the payload is freed unrun
    ASSERT_TRUE(thread->WaitFor(5000));
    EXPECT_FALSE(ran);
}

TEST(TMessageQueue, PayloadTravelsWithItsMessage) {
    TMessageQueue queue;
    // The third argument becomes param.
    queue.PostWith(WM_OPEN_IN_NEW_TAB, std::string("http://e.com/"), 1);
    queue.Post(WM_REFRESH_FAV_BAR);
    auto messages = queue.TakeAll();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, WM_OPEN_IN_NEW_TAB);
    EXPECT_EQ(messages[0].param, 1);
    ASSERT_NE(messages[0].PayloadAs<std::string>(), nullptr);
    EXPECT_EQ(*messages[0].PayloadAs<std::string>(), "http://e.com/");
    // PayloadAs checks the stored type and returns null on a mismatch.
    EXPECT_EQ(messages[0].PayloadAs<int>(), nullptr);
    EXPECT_EQ(messages[1].payload, nullptr);
    // TakeAll leaves the queue empty.
    EXPECT_EQ(queue.Pending(), 0u);
}
