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

const std::string kIcon("\0\0\1\0\1\0\x10\x10", 8);

class TFavIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server.Routes();
        r.Get("/quoted/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><head><link rel='shortcut icon' href='/icons/site.ico'></head></html>",
                "text/html");
        });
        r.Get("/icons/site.ico", [this](const httplib::Request&, httplib::Response& res) {
            ++iconRequests;
            res.set_content(kIcon, "image/x-icon");
        });
        r.Get("/slow/page.html", [this](const httplib::Request&, httplib::Response& res) {
            ++slowPageRequests;
            for (int i = 0; i < 100 && !releaseSlow; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            res.set_content("<link rel=\"shortcut icon\" href=\"/icons/site.ico\">", "text/html");
        });
        r.Get(R"(/many/(\d+)/page\.html)", [this](const httplib::Request&, httplib::Response& res) {
            const int now = ++concurrentPages;
            for (int seen = maxConcurrentPages; now > seen;) {
                if (maxConcurrentPages.compare_exchange_weak(seen, now)) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            --concurrentPages;
            res.set_content("<link rel=\"shortcut icon\" href=\"/icons/site.ico\">", "text/html");
        });
        // A page of 32 MiB whose icon link comes first.
        r.Get("/huge/page.html", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
                std::string block = "<link rel=\"shortcut icon\" href=\"/icons/site.ico\">";
                block.resize(64 * 1024, ' ');
                for (int i = 0; i < 512; ++i) {
                    if (!sink.write(block.data(), block.size())) return false;
                    hugeBytesSent += block.size();
                }
                sink.done();
                return true;
            });
        });
        // Everything else answers with an HTML page, as many sites do for missing files.
        r.Get(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Not here</body></html>", "text/html");
        });
        server.Start();
    }
    void TearDown() override {
        releaseSlow = true;
        server.Stop();
    }

    TTempDir dir;
    TTestHttpServer server;
    TMessageQueue main;
    std::atomic<int> iconRequests{0};
    std::atomic<int> slowPageRequests{0};
    std::atomic<bool> releaseSlow{false};
    std::atomic<int> concurrentPages{0};
    std::atomic<int> maxConcurrentPages{0};
    std::atomic<size_t> hugeBytesSent{0};
};

}  // namespace

TEST(TFavIconCandidates, OrderAndLinkForms) {
    const std::string page = "http://www.example.com/p/q.html";
    EXPECT_EQ(TFavIconDownload::Candidates(
                  page, "<link rel=\"shortcut icon\" href=\"//cdn.example.com/i.ico\">"),
              (std::vector<std::string>{"http://cdn.example.com/i.ico",
                                        "http://www.example.com/favicon.ico",
                                        "http://www.example.com/p/favicon.ico"}));
    EXPECT_EQ(TFavIconDownload::Candidates(page, "<html>no link</html>"),
              (std::vector<std::string>{"http://www.example.com/favicon.ico",
                                        "http://www.example.com/p/favicon.ico"}));
    EXPECT_EQ(TFavIconDownload::Candidates("http://news.example.com/", "")[1],
              "http://www.example.com/favicon.ico");
}

TEST_F(TFavIconTest, LinkedIconIsFetchedAndAnnounced) {
    const std::string icon = dir.File("a.ico");
    TFavIconDownload fetcher(main);
    fetcher.Request(server.Url("/quoted/page.html"), icon, true);
    TMessage message;
    ASSERT_TRUE(main.WaitFor(message, std::chrono::seconds(10)));
    EXPECT_EQ(message.id, WM_FAVICON_READY);
    EXPECT_EQ(message.param, 1);
    EXPECT_EQ(dir.ReadFile("a.ico"), kIcon);

    // An icon on disk is announced at once, without a fetch.
    fetcher.Request(server.Url("/quoted/page.html"), icon, false);
    ASSERT_TRUE(main.WaitFor(message, std::chrono::milliseconds(10)));
    EXPECT_EQ(message.param, 0);
    EXPECT_EQ(iconRequests, 1);
}

TEST_F(TFavIconTest, HtmlAnswersAreRejectedAndRemoved) {
    const std::string icon = dir.File("none.ico");
    EXPECT_FALSE(TFavIconDownload::TryCandidate(server.Url("/favicon.ico"), icon));
    EXPECT_FALSE(FileExists(icon));
    EXPECT_FALSE(FileExists(icon + ".part"));
    EXPECT_TRUE(TFavIconDownload::TryCandidate(server.Url("/icons/site.ico"), icon));
    EXPECT_TRUE(FileExists(icon));
}

TEST_F(TFavIconTest, NothingForBlankPagesOrSitesWithoutIcons) {
    TFavIconDownload fetcher(main);
    fetcher.Request("About:Blank", dir.File("blank.ico"), true);
    fetcher.Request(server.Url("/plain/page.html"), dir.File("plain.ico"), true);
    TMessage message;
    EXPECT_FALSE(main.WaitFor(message, std::chrono::milliseconds(1500)));
    EXPECT_FALSE(FileExists(dir.File("plain.ico")));
}

TEST_F(TFavIconTest, SecondRequestWhileFetchingStartsNoSecondFetch) {
    TFavIconDownload fetcher(main);
    const std::string icon = dir.File("slow.ico");
    fetcher.Request(server.Url("/slow/page.html"), icon, true);
    while (slowPageRequests == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fetcher.Request(server.Url("/slow/page.html"), icon, true);
    // The favorites bar asks for the same icon while the tab's fetch runs: both are told.
    fetcher.Request(server.Url("/slow/page.html"), icon, false);
    releaseSlow = true;
    std::vector<int64_t> told;
    TMessage message;
    while (main.WaitFor(message, std::chrono::milliseconds(told.size() < 2 ? 10000 : 500)))
        told.push_back(message.param);
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(slowPageRequests, 1);
}

TEST_F(TFavIconTest, FetchesRunAFewAtATimeAndReadOnlyThePagesStart) {
    TFavIconDownload fetcher(main);
    const int pages = 12;
    for (int i = 0; i < pages; ++i) {
        fetcher.Request(server.Url("/many/" + std::to_string(i) + "/page.html"),
                        dir.File("many" + std::to_string(i) + ".ico"), true);
    }
    for (int i = 0; i < pages; ++i) {
        TMessage message;
        ASSERT_TRUE(main.WaitFor(message, std::chrono::seconds(20))) << i;
    }
    EXPECT_LE(maxConcurrentPages, TFavIconDownload::kMaxFetches);
    EXPECT_GE(maxConcurrentPages, 2);
    for (int i = 0; i < pages; ++i)
        EXPECT_TRUE(FileExists(dir.File("many" + std::to_string(i) + ".ico")));

    fetcher.Request(server.Url("/huge/page.html"), dir.File("huge.ico"), true);
    TMessage message;
    ASSERT_TRUE(main.WaitFor(message, std::chrono::seconds(20)));
    EXPECT_TRUE(FileExists(dir.File("huge.ico")));
    // What the server managed to send before the fetcher hung up, socket buffers included.
    EXPECT_LT(hugeBytesSent.load(), 8u * 1024 * 1024);
}
