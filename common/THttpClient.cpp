/*
 * Runs one HTTP transfer per Perform call on a fresh curl easy handle, steering it through three
 * callbacks that share a TTransfer on Perform's stack. Header lines fill the response's header
 * map. Body chunks go either to the caller's data callback or into the body under a size limit.
 * The progress callback enforces Abort and the read time-out. Any callback can end the transfer by
 * returning the value curl treats as failure, and it leaves a flag that Perform reads afterwards
 * to choose the error text.
 */
#include "common/THttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>

#include "common/TextUtils.h"

namespace {

struct TTransfer {
    THttpClient* client = nullptr;
    const THttpRequest* request = nullptr;
    const THttpClient::DataCallback* onData = nullptr;
    const THttpClient::HeadersCallback* onHeaders = nullptr;
    const THttpClient::ProgressCallback* onProgress = nullptr;
    CURL* curl = nullptr;
    THttpResponse response;
    bool headersAnnounced = false;
    bool stoppedByCallback = false;
    bool bodyTooLarge = false;
    bool timedOut = false;
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
};

void EnsureGlobalInit() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so clients made on several threads share a single call.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool AnnounceHeaders(TTransfer& t) {
    if (t.headersAnnounced) return true;
    t.headersAnnounced = true;
    // The status comes from curl rather than from a status line, so after redirects it is the last
    // response's code.
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.response.status);
    if (t.onHeaders && *t.onHeaders && !(*t.onHeaders)(t.response)) {
        t.stoppedByCallback = true;
        return false;
    }
    return true;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    t.lastByte = std::chrono::steady_clock::now();
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Each response of a redirect chain starts with its status line; keep the last one only.
    if (StartsWith(line, "HTTP/")) {
        t.response.headers.clear();
        return bytes;
    }
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        // Names are lower-cased so Header() lookups match whatever case the server sent. A
        // repeated name keeps its last value, and lines without a colon, such as the blank line
        // that ends the headers, are skipped.
        t.response.headers[LowerAscii(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
    return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    // Returning fewer bytes than were offered makes curl fail the transfer with a write error.
    // Perform then reads the cause from the flags set here.
    if (t.client->IsAborted()) return 0;
    t.lastByte = std::chrono::steady_clock::now();
    if (!AnnounceHeaders(t)) return 0;
    if (t.onData && *t.onData) {
        if (!(*t.onData)(data, bytes)) {
            t.stoppedByCallback = true;
            return 0;
        }
        return bytes;
    }
    const size_t limit = t.request->maxBodyBytes;
    // Example: with a limit of 10, 8 bytes held and a 4-byte chunk, 12 > 10, so none of the chunk
    // is kept and the transfer ends.
    if (limit != 0 && t.response.body.size() + bytes > limit) {
        t.bodyTooLarge = true;
        return 0;
    }
    t.response.body.append(data, bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto& t = *static_cast<TTransfer*>(user);
    // curl calls this regularly while the transfer runs, also while no data arrives, so Abort and
    // the read time-out take effect even on a stalled connection. A nonzero return aborts the
    // transfer.
    if (t.client->IsAborted()) return 1;
    // curl's own low-speed check averages over seconds and lets a trickle keep a dead
    // connection alive; the read time-out counts from the last byte instead.
    const long limit = t.request->readTimeoutMs;
    if (limit > 0 &&
        std::chrono::steady_clock::now() - t.lastByte > std::chrono::milliseconds(limit)) {
        t.timedOut = true;
        return 1;
    }
    // dlNow > 0 skips the calls made before any body byte. dlTotal is passed as 0 when the size is
    // unknown.
    if (t.onProgress && *t.onProgress && dlNow > 0) (*t.onProgress)(dlNow, dlTotal);
    return 0;
}

}  // namespace

std::string THttpResponse::Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

THttpClient::THttpClient() {
    EnsureGlobalInit();
}

THttpResponse THttpClient::Perform(const THttpRequest& request, const DataCallback& onData,
                                   const HeadersCallback& onHeaders,
                                   const ProgressCallback& onProgress) {
    TTransfer t;
    t.client = this;
    t.request = &request;
    t.onData = &onData;
    t.onHeaders = &onHeaders;
    t.onProgress = &onProgress;
    // Checked before a handle is made, so once Abort has been called every later Perform returns
    // at once.
    if (aborted_) {
        t.response.aborted = true;
        t.response.error = "aborted";
        return t.response;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.response.error = "the HTTP library could not start a transfer";
        return t.response;
    }
    t.curl = curl;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Keeps curl from using signals for its time-outs, which matters when transfers run on worker
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only http and https are accepted, both for the first URL and for every redirect target.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    if (request.totalTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    if (!request.userAgent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (request.bufferSize > 0) curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, request.bufferSize);
    if (!request.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    // Example: rangeFrom 100 with rangeTo -1 sends "Range: bytes=100-", and with rangeTo 199 it
    // sends "bytes=100-199". If-Range is only sent together with a range.
    if (request.rangeFrom >= 0) {
        const std::string to = request.rangeTo >= 0 ? std::to_string(request.rangeTo) : "";
        headers = curl_slist_append(
            headers, ("Range: bytes=" + std::to_string(request.rangeFrom) + "-" + to).c_str());
        if (!request.ifRange.empty())
            headers = curl_slist_append(headers, ("If-Range: " + request.ifRange).c_str());
    }
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    const CURLcode rc = curl_easy_perform(curl);
    char* effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
        t.response.effectiveUrl = effective;
    }
    if (rc == CURLE_OK) {
        // A response without a body (204, 416, an empty file) still has its headers.
        if (!t.headersAnnounced && !AnnounceHeaders(t)) {
            t.response.aborted = true;
            t.response.error = "stopped";
        } else {
            t.response.completed = true;
        }
    } else if (t.timedOut) {
        t.response.error =
            "no data received for " + std::to_string(request.readTimeoutMs / 1000) + " s";
    } else if (aborted_ || t.stoppedByCallback) {
        t.response.aborted = true;
        t.response.error = aborted_ ? "aborted" : "stopped";
    } else if (rc == CURLE_OPERATION_TIMEDOUT && request.totalTimeoutMs > 0) {
        t.response.error =
            "no complete answer within " + std::to_string(request.totalTimeoutMs / 1000) + " s";
    } else if (t.bodyTooLarge) {
        t.response.error = "response body too large";
    } else {
        t.response.error = curl_easy_strerror(rc);
    }
    // A transfer that failed before any body byte still reports the last status curl saw.
    if (!t.headersAnnounced) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.response.status);
    // The header list is freed only after curl_easy_perform, since the handle uses it throughout
    // the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return t.response;
}

// Uses the request defaults: GET with redirects, a 30 s connect and 60 s read time-out, no total
// time-out, and bodies kept up to 64 MiB.
THttpResponse THttpClient::Get(const std::string& url) {
    THttpRequest request;
    request.url = url;
    return Perform(request);
}
