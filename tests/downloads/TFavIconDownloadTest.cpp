/*
 * Tests the favicon fetcher against a local HTTP server whose routes count what they receive: page
 * requests, requests under another User-Agent, icon hits, and how many icon fetches overlap. Each
 * test builds a TFavIconDownload over the fixture's main queue and calls Request or the static
 * FetchIcon. It then reads the WM_FAVICON_READY messages posted back. The slow routes hold their
 * answer until releaseSlow is set or about two seconds pass, so a test can keep a fetch in flight
 * while it sends more requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/FileUtils.h"
#include "common/Messages.h"
#include "common/TMessageQueue.h"
#include "downloads/TFavIconDownload.h"
#include "support/TTempDir.h"
#include "support/TTestHttpServer.h"

namespace {

// Built with an explicit length because its bytes include zeros, which would end a plain C string
// at its first byte.
const std::string kIcon("\0\0\1\0\1\0\x10\x10", 8);

class TFavIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server.Routes();
        // Runs after every answered request. Any path containing "page" counts as a page fetch,
        // and any request not sent as "WyfGetIP" counts as another agent, so tests can assert that
        // both stay zero.
        r.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            if (req.path.find("page") != std::string::npos) ++pageRequests;
            if (req.get_header_value("User-Agent") != "WyfGetIP") ++otherAgents;
        });
        r.Get("/icons/site.ico", [this](const httplib::Request&, httplib::Response& res) {
            ++iconRequests;
            res.set_content(kIcon, "image/x-icon");
        });
        r.Get("/slow/icon.ico", [this](const httplib::Request&, httplib::Response& res) {
            ++slowIconRequests;
            // Waits in 20 ms steps, at most 100 of them (about 2 s), so the fetch stays in flight
            // until the test sets releaseSlow.
            for (int i = 0; i < 100 && !releaseSlow; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            res.set_content(kIcon, "image/x-icon");
        });
        r.Get(R"(/many/(\d+)/icon\.ico)", [this](const httplib::Request&, httplib::Response& res) {
            const int now = ++concurrentIcons;
            // Keeps the peak number of handlers running at once. If this call's count is above the
            // stored maximum, the compare-exchange replaces it; on failure, seen is reloaded and
            // the loop retries while now is still larger. With 3 running and 2 stored, the maximum
            // becomes 3.
            for (int seen = maxConcurrentIcons; now > seen;) {
                if (maxConcurrentIcons.compare_exchange_weak(seen, now)) break;
            }
            // The 150 ms hold keeps several fetches overlapping, so the peak reflects the
            // fetcher's own limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            --concurrentIcons;
            res.set_content(kIcon, "image/x-icon");
        });
        // An "icon" of 32 MiB.
        r.Get("/huge/icon.ico", [this](const httplib::Request&, httplib::Response& res) {
            // Streams 512 blocks of 64 KiB, 32 MiB in all. A write fails once the client hangs up,
            // which ends the stream early and leaves hugeBytesSent at what was actually handed
            // over.
            res.set_chunked_content_provider("image/x-icon",
                                             [this](size_t, httplib::DataSink& sink) {
                                                 std::string block = kIcon;
                                                 block.resize(64 * 1024, ' ');
                                                 for (int i = 0; i < 512; ++i) {
                                                     if (!sink.write(block.data(), block.size()))
                                                         return false;
                                                     hugeBytesSent += block.size();
                                                 }
                                                 sink.done();
                                                 return true;
                                             });
        });
        r.Get("/favicon.ico", [this](const httplib::Request&, httplib::Response& res) {
            // Held only while slowGuess is set, so the site-root guess can still be pending when a
            // later request names the icon. It then answers with HTML, which is not an icon.
            for (int i = 0; i < 100 && slowGuess && !releaseSlow; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            res.set_content("<html><body>Not here</body></html>", "text/html");
        });
        // Everything else answers with an HTML page, as many sites do for missing files.
        r.Get(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Not here</body></html>", "text/html");
        });
        server.Start();
    }
    void TearDown() override {
        // Set before Stop so any handler still waiting returns at once instead of running out its
        // two seconds.
        releaseSlow = true;
        server.Stop();
    }

    TTempDir dir;
    TTestHttpServer server;
    // The params of the messages that arrive until the fetcher falls quiet, sorted; the
    // first two are waited for long.
    std::vector<int64_t> BothTold() {
        std::vector<int64_t> told;
        TMessage message;
        // Waits up to 10 s for each of the first two messages and then only 500 ms, so an
        // unexpected third message is still collected but the loop ends soon after the last one.
        // Sorting removes arrival order: params 1 then 0 give {0, 1}.
        while (main.WaitFor(message, std::chrono::milliseconds(told.size() < 2 ? 10000 : 500)))
            told.push_back(message.param);
        std::sort(told.begin(), told.end());
        return told;
    }

    TMessageQueue main;
    std::atomic<int> pageRequests{0};
    std::atomic<int> otherAgents{0};
    std::atomic<int> iconRequests{0};
    std::atomic<int> slowIconRequests{0};
    std::atomic<bool> releaseSlow{false};
    std::atomic<bool> slowGuess{false};
    std::atomic<int> concurrentIcons{0};
    std::atomic<int> maxConcurrentIcons{0};
    std::atomic<size_t> hugeBytesSent{0};
};

}  // namespace

TEST(TFavIconAddress, TheEnginesIconElseTheSiteRootsAndOnlyWebAddresses) {
    // The query holds a slash, yet the guessed address keeps only the scheme and host, as the
    // second expectation shows.
    const std::string page = "http://www.example.com/p/q.html?x=/y";
    EXPECT_EQ(TFavIconDownload::IconAddress(page, "https://cdn.example.com/i.png"),
              "https://cdn.example.com/i.png");
    EXPECT_EQ(TFavIconDownload::IconAddress(page, ""), "http://www.example.com/favicon.ico");
    EXPECT_EQ(TFavIconDownload::IconAddress(page, "data:image/png;base64,AAAA"), "");
    EXPECT_EQ(TFavIconDownload::IconAddress("file:///tmp/a.html", ""), "");
}

// The page itself is never fetched again: one request for the icon, under the icon fetcher's
// own name, and none at all once the icon is on disk.
TEST_F(TFavIconTest, TheEnginesIconIsFetchedOnceAndThePageNever) {
    const std::string icon = dir.File("a.ico");
    TFavIconDownload fetcher(main);
    // In every case shown, the message's param equals the last argument of Request: 1 after this
    // call with true, 0 after the next one with false.
    fetcher.Request(server.Url("/quoted/page.html"), server.Url("/icons/site.ico"), icon, true);
    TMessage message;
    ASSERT_TRUE(main.WaitFor(message, std::chrono::seconds(10)));
    EXPECT_EQ(message.id, WM_FAVICON_READY);
    EXPECT_EQ(message.param, 1);
    EXPECT_EQ(dir.ReadFile("a.ico"), kIcon);

    // An icon on disk is announced at once, without a fetch.
    fetcher.Request(server.Url("/quoted/page.html"), server.Url("/icons/site.ico"), icon, false);
    // Only 10 ms is allowed, so the message for a file already on disk must come without a network
    // round trip.
    ASSERT_TRUE(main.WaitFor(message, std::chrono::milliseconds(10)));
    EXPECT_EQ(message.param, 0);
    EXPECT_EQ(iconRequests, 1);
    EXPECT_EQ(pageRequests, 0);
    EXPECT_EQ(otherAgents, 0);
}

TEST_F(TFavIconTest, HtmlAnswersAreRejectedAndRemoved) {
    const std::string icon = dir.File("none.ico");
    // The root favicon.ico route answers with HTML, so FetchIcon returns false and leaves neither
    // the target nor its ".part" file behind.
    EXPECT_FALSE(TFavIconDownload::FetchIcon(server.Url("/favicon.ico"), icon));
    EXPECT_FALSE(FileExists(icon));
    EXPECT_FALSE(FileExists(icon + ".part"));
    EXPECT_TRUE(TFavIconDownload::FetchIcon(server.Url("/icons/site.ico"), icon));
    EXPECT_TRUE(FileExists(icon));
}

TEST_F(TFavIconTest, NothingForBlankPagesOrSitesWithoutIcons) {
    TFavIconDownload fetcher(main);
    // Not a web address, so no request and no message should follow.
    fetcher.Request("About:Blank", "", dir.File("blank.ico"), true);
    // No icon named by the engine: the site root's favicon.ico, which answers with HTML here.
    fetcher.Request(server.Url("/plain/page.html"), "", dir.File("plain.ico"), true);
    TMessage message;
    // 1.5 s of silence shows that neither request posts a message when no icon is found.
    EXPECT_FALSE(main.WaitFor(message, std::chrono::milliseconds(1500)));
    EXPECT_FALSE(FileExists(dir.File("plain.ico")));
    EXPECT_EQ(pageRequests, 0);
}

TEST_F(TFavIconTest, SecondRequestWhileFetchingStartsNoSecondFetch) {
    TFavIconDownload fetcher(main);
    const std::string icon = dir.File("slow.ico");
    const std::string page = server.Url("/slow/page.html");
    fetcher.Request(page, server.Url("/slow/icon.ico"), icon, true);
    while (slowIconRequests == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Sent only after the server has the first fetch in hand, so this request and the next both
    // arrive while that fetch runs.
    fetcher.Request(page, server.Url("/slow/icon.ico"), icon, true);
    // The favorites bar asks for the same icon while the tab's fetch runs: both are told.
    fetcher.Request(page, "", icon, false);
    releaseSlow = true;
    // Three requests yield exactly two messages, one per param value, while the server saw a
    // single icon fetch. The repeated true request is folded into the running one.
    EXPECT_EQ(BothTold(), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(slowIconRequests, 1);
}

// The bar asks for a favorite's icon before the page's engine has named it: the site's
// favicon.ico is tried, and when it fails the icon the engine named follows, for both.
TEST_F(TFavIconTest, TheIconAnEngineNamesFollowsAGuessThatFailed) {
    // Keeps the site-root guess pending, so the named icon's request arrives while the guess is
    // still running.
    slowGuess = true;
    TFavIconDownload fetcher(main);
    const std::string icon = dir.File("named.ico");
    const std::string page = server.Url("/site/page.html");
    fetcher.Request(page, "", icon, false);
    fetcher.Request(page, server.Url("/icons/site.ico"), icon, true);
    releaseSlow = true;
    EXPECT_EQ(BothTold(), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(dir.ReadFile("named.ico"), kIcon);
    // The named icon is fetched once; the guess went to /favicon.ico, which this counter does not
    // see.
    EXPECT_EQ(iconRequests, 1);

    // The engine names the icon only after the bar's try failed: the bar is told all the same.
    slowGuess = false;
    const std::string late = dir.File("late.ico");
    fetcher.Request(server.Url("/late/page.html"), "", late, false);
    TMessage message;
    // The failed guess alone posts nothing within a second.
    EXPECT_FALSE(main.WaitFor(message, std::chrono::milliseconds(1000)));
    fetcher.Request(server.Url("/late/page.html"), server.Url("/icons/site.ico"), late, true);
    // The later request still brings a message for the earlier, failed one as well as its own.
    EXPECT_EQ(BothTold(), (std::vector<int64_t>{0, 1}));
}

TEST_F(TFavIconTest, FetchesRunAFewAtATimeAndReadNoMoreThanAnIcon) {
    TFavIconDownload fetcher(main);
    const int pages = 12;
    for (int i = 0; i < pages; ++i) {
        const std::string n = std::to_string(i);
        fetcher.Request(server.Url("/many/" + n + "/page.html"),
                        server.Url("/many/" + n + "/icon.ico"), dir.File("many" + n + ".ico"),
                        true);
    }
    for (int i = 0; i < pages; ++i) {
        TMessage message;
        ASSERT_TRUE(main.WaitFor(message, std::chrono::seconds(20))) << i;
    }
    EXPECT_LE(maxConcurrentIcons, TFavIconDownload::kMaxFetches);
    // With 12 fetches each held 150 ms, a peak of at least two shows they run in parallel, and the
    // upper bound shows the limit holds.
    EXPECT_GE(maxConcurrentIcons, 2);
    for (int i = 0; i < pages; ++i)
        EXPECT_TRUE(FileExists(dir.File("many" + std::to_string(i) + ".ico")));

    fetcher.Request(server.Url("/huge/page.html"), server.Url("/huge/icon.ico"),
                    dir.File("huge.ico"), true);
    TMessage message;
    // Five seconds without a message and no file: the oversized answer is dropped, not saved. The
    // byte bound below is a quarter of the 32 MiB on offer, so reading must stop well before the
    // end.
    EXPECT_FALSE(main.WaitFor(message, std::chrono::seconds(5)));
    EXPECT_FALSE(FileExists(dir.File("huge.ico")));
    // What the server managed to send before the fetcher hung up, socket buffers included.
    EXPECT_LT(hugeBytesSent.load(), 8u * 1024 * 1024);
    EXPECT_EQ(pageRequests, 0);
}
