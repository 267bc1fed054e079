#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "common/Messages.h"
#include "common/TMessageQueue.h"
#include "downloads/TDownloadQueue.h"
#include "store/TDb.h"
#include "support/TRawHttpServer.h"
#include "support/TTempDir.h"
#include "support/TTestFileHost.h"

// A queue over a real database file, its inbox pumped by the test as the main thread would,
// and a raw file server on 127.0.0.1.
class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.Open(dir.CopyShippedDatabase()));
        queue = std::make_unique<TDownloadQueue>(db, inbox, owner);
        queue->Options.retryDelayMs = 20;
        // One connection unless a test is about pieces: the requests it asserts stay few.
        queue->Options.connections = 1;
        queue->OnProgress = [this](const TDownloadInfo& info) { progress.push_back(info); };
        queue->OnFinished = [this](const TDownloadInfo& info) { finished.push_back(info); };
        queue->OnEnded = [this](const TDownloadInfo& info) { ended.push_back(info); };
        server.Start();
    }
    void TearDown() override {
        queue.reset();
        server.Stop();
    }

    // Hands inbox messages to the queue until the condition holds or the time runs out.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            TMessage message;
            if (inbox.WaitFor(message, std::chrono::milliseconds(20))) {
                ++messagesSeen;
                queue->HandleMessage(message);
            }
        }
        return true;
    }
    bool PumpUntilDone(int timeoutMs = 20000) {
        return PumpUntil([this] { return !finished.empty() || !ended.empty(); }, timeoutMs);
    }
    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Compares without printing megabytes when the contents differ.
    ::testing::AssertionResult FileHolds(const std::string& path, const std::string& expected) {
        const std::string actual = ReadFile(path);
        if (actual == expected) return ::testing::AssertionSuccess();
        size_t at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
        return ::testing::AssertionFailure()
               << path << " holds " << actual.size() << " bytes, expected " << expected.size()
               << "; first difference at byte " << at;
    }

    TTempDir dir;
    TDb db;
    TMessageQueue inbox;
    TMessageQueue owner;
    std::unique_ptr<TDownloadQueue> queue;
    TRawHttpServer server;
    std::vector<TDownloadInfo> progress, finished, ended;
    int messagesSeen = 0;
};
