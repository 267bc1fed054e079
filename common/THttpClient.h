#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One HTTP/1.1 request as the browser's own code makes it (downloads, service calls,
// translator, site icons). The engines do their own networking.
struct THttpRequest {
    std::string url;
    std::string method = "GET";        // "GET" or "POST"
    std::string body;                  // sent as is with POST
    std::vector<std::string> headers;  // "Name: value"
    std::string userAgent;
    int64_t rangeFrom = -1;  // >= 0 adds "Range: bytes=<n>-"
    int64_t rangeTo = -1;    // with rangeFrom, >= 0 closes the range: "bytes=<n>-<to>"
    std::string ifRange;     // validator for If-Range (an ETag or an HTTP date)
    bool followRedirects = true;
    long connectTimeoutMs = 30000;
    // The transfer fails when no byte arrives for this long.
    long readTimeoutMs = 60000;
    // The whole exchange fails after this long, however steadily bytes trickle in; 0: none
    // (downloads run for hours).
    long totalTimeoutMs = 0;
    // A certificate file to trust instead of the system store (tests, private deployments).
    std::string caFile;
    // The transfer buffer; large bodies stream faster with a larger one.
    long bufferSize = 0;
    // Bodies kept in memory stop here; 0 means no limit.
    size_t maxBodyBytes = 64 * 1024 * 1024;
};

struct THttpResponse {
    bool completed = false;  // the exchange finished, whatever the status
    bool aborted = false;    // Abort() or a callback ended it
    long status = 0;
    std::map<std::string, std::string> headers;  // names in lower case, final response only
    std::string body;                            // only when no data callback was given
    std::string error;                           // why the exchange did not complete
    std::string effectiveUrl;

    std::string Header(const std::string& lowerName) const;
};

class THttpClient {
public:
    // Called once, when the final response's status and headers are known and before its
    // first body byte; returning false ends the transfer.
    using HeadersCallback = std::function<bool(const THttpResponse&)>;
    // Called for every chunk of the body; returning false ends the transfer.
    using DataCallback = std::function<bool(const char* data, size_t size)>;
    // Bytes of the body received so far and expected (0 when unknown).
    using ProgressCallback = std::function<void(int64_t received, int64_t expected)>;

    THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    THttpResponse Perform(const THttpRequest& request, const DataCallback& onData = {},
                          const HeadersCallback& onHeaders = {},
                          const ProgressCallback& onProgress = {});

    THttpResponse Get(const std::string& url);

    // Ends a running transfer at once and every later one of this client; safe from any
    // thread.
    void Abort() { aborted_ = true; }
    bool IsAborted() const { return aborted_; }

private:
    std::atomic<bool> aborted_{false};
};
