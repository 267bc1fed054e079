/*
 * Tests the HTTP client against a local test server whose routes echo request headers, echo a form
 * body, redirect, answer 404, send a large body and stall midway. Perform takes a request plus
 * optional callbacks for body chunks, the response head and progress, while Get is the plain form.
 * The stalling route holds until the fixture's release flag is set, and TearDown sets it before
 * stopping the server so no handler is left blocked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/THttpClient.h"
#include "common/UrlUtils.h"
#include "support/TTempDir.h"
#include "support/TTestCertificate.h"
#include "support/TTestHttpServer.h"

namespace {

// Holds a handler until the test lets it go (or a few seconds pass), like a stalled server.
void StallUntil(const std::atomic<bool>& release, int maxMs = 5000) {
    // Sleeps in 20 ms steps until release is set or maxMs has passed, so a test that never
    // releases still ends.
    for (int waited = 0; waited < maxMs && !release; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class THttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server.Routes();
        // Echoes each header it checks, empty when absent, so a test sees exactly what the client
        // sent, and always answers with ETag "v1".
        r.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("ETag", "\"v1\"");
            res.set_content("ua=" + req.get_header_value("User-Agent") +
                                ";x=" + req.get_header_value("X-Test") +
                                ";range=" + req.get_header_value("Range") +
                                ";if-range=" + req.get_header_value("If-Range"),
                            "text/plain");
        });
        r.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        r.Get("/moved",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
        r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        r.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300000, 'b'), "application/octet-stream");
        });
        // The first call sends five bytes so the client sees data, then later calls block until
        // release before ending the body.
        r.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 if (offset == 0) {
                                                     sink.write("start", 5);
                                                     return true;
                                                 }
                                                 StallUntil(release);
                                                 sink.done();
                                                 return true;
                                             });
        });
        server.Start();
    }
    // release is set before Stop so a handler held in StallUntil returns and the server can shut
    // down.
    void TearDown() override {
        release = true;
        server.Stop();
    }

    TTestHttpServer server;
    std::atomic<bool> release{false};
};

}  // namespace

TEST_F(THttpClientTest, GetSendsHeadersRangeAndUserAgent) {
    THttpClient client;
    THttpRequest request;
    request.url = server.Url("/echo");
    request.userAgent = "Agent/1.0";
    request.headers.push_back("X-Test: yes");
    // rangeFrom 0 is sent as "bytes=0-" and ifRange as If-Range; the server answers such a request
    // with 206.
    request.rangeFrom = 0;
    request.ifRange = "\"v1\"";
    const THttpResponse response = client.Perform(request);
    ASSERT_TRUE(response.completed) << response.error;
    EXPECT_EQ(response.status, 206);
    EXPECT_EQ(response.body, "ua=Agent/1.0;x=yes;range=bytes=0-;if-range=\"v1\"");
    // Header lookup ignores case: the server sent "ETag".
    EXPECT_EQ(response.Header("etag"), "\"v1\"");
}

TEST_F(THttpClientTest, PostSendsTheBodyAsGiven) {
    THttpClient client;
    THttpRequest request;
    request.url = server.Url("/form");
    request.method = "POST";
    // The body is sent unchanged, and with no content type given the client uses
    // application/x-www-form-urlencoded.
    request.body = "a=1&b=%E4%B8%AD";
    const THttpResponse response = client.Perform(request);
    ASSERT_TRUE(response.completed);
    EXPECT_EQ(response.body, "application/x-www-form-urlencoded|a=1&b=%E4%B8%AD");
}

TEST_F(THttpClientTest, RedirectsAreFollowedAndStatusesReported) {
    THttpClient client;
    THttpResponse response = client.Get(server.Url("/moved"));
    ASSERT_TRUE(response.completed);
    EXPECT_EQ(response.status, 200);
    // effectiveUrl is the URL reached after following redirects.
    EXPECT_EQ(response.effectiveUrl, server.Url("/echo"));
    EXPECT_EQ(response.Header("etag"), "\"v1\"");  // headers of the final response only

    response = client.Get(server.Url("/missing"));
    // An error status still counts as completed: completed means the transfer finished, not that
    // the server agreed.
    EXPECT_TRUE(response.completed);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, "nope");
}

TEST_F(THttpClientTest, StreamingSeesHeadersFirstAndEveryByte) {
    THttpClient client;
    THttpRequest request;
    request.url = server.Url("/big");
    size_t received = 0;
    long statusAtHeaders = 0;
    int64_t lastProgress = 0;
    // With a chunk callback the body goes only to it and response.body stays empty; the status
    // check inside the chunk callback shows the head callback ran first.
    const THttpResponse response = client.Perform(
        request,
        [&](const char*, size_t size) {
            EXPECT_EQ(statusAtHeaders, 200);
            received += size;
            return true;
        },
        [&](const THttpResponse& head) {
            statusAtHeaders = head.status;
            EXPECT_EQ(head.Header("content-length"), "300000");
            return true;
        },
        [&](int64_t now, int64_t) { lastProgress = now; });
    ASSERT_TRUE(response.completed);
    EXPECT_EQ(received, 300000u);
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(lastProgress, 300000);
}

TEST_F(THttpClientTest, ReadTimeoutEndsAStalledTransfer) {
    THttpClient client;
    THttpRequest request;
    request.url = server.Url("/stall");
    // After the first chunk nothing arrives for up to 5 seconds, so a one-second read timeout ends
    // the transfer as an error, not an abort.
    request.readTimeoutMs = 1000;
    const THttpResponse response = client.Perform(request);
    EXPECT_FALSE(response.completed);
    EXPECT_FALSE(response.aborted);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(THttpClientTest, AbortFromAnotherThreadEndsTheTransferAtOnce) {
    THttpClient client;
    THttpRequest request;
    request.url = server.Url("/stall");
    std::atomic<bool> gotStart{false};
    // Waits for the first chunk so Abort lands while the transfer is under way.
    std::thread stopper([&] {
        while (!gotStart) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        client.Abort();
    });
    const THttpResponse response = client.Perform(request, [&](const char*, size_t) {
        gotStart = true;
        return true;
    });
    stopper.join();
    EXPECT_TRUE(response.aborted);
    EXPECT_FALSE(response.completed);
    // An aborted client stays aborted: a late request after Stop sends nothing.
    EXPECT_TRUE(client.Get(server.Url("/echo")).aborted);
}

TEST_F(THttpClientTest, RefusedConnectionIsAnErrorNotACrash) {
    // Starting and then stopping a server leaves a URL whose port no longer accepts connections.
    TTestHttpServer closed;
    closed.Start();
    const std::string url = closed.Url("/");
    closed.Stop();
    THttpClient client;
    const THttpResponse response = client.Get(url);
    EXPECT_FALSE(response.completed);
    EXPECT_FALSE(response.error.empty());
}

TEST(THttpClientTls, CertificatesAreVerified) {
    TTempDir dir;
    // The test certificate is trusted only when named as caFile, so the client without one must
    // not complete.
    const TTestCertificate cert = TTestCertificate::Create(dir.Path());
    TTestHttpServer server(cert.certFile, cert.keyFile);
    server.Routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    server.Start();

    THttpClient untrusting;
    const THttpResponse refused = untrusting.Get(server.Url("/"));
    EXPECT_FALSE(refused.completed);

    THttpClient trusting;
    THttpRequest request;
    request.url = server.Url("/");
    request.caFile = cert.certFile;
    const THttpResponse accepted = trusting.Perform(request);
    ASSERT_TRUE(accepted.completed) << accepted.error;
    EXPECT_EQ(accepted.body, "secure");
}
