#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "downloads/TDownloadInfo.h"
#include "downloads/TPieceFetch.h"

class TMessageTarget;

// What a worker reads and keeps about its download between attempts (the queue's table).
class IDownloadStore {
public:
    virtual ~IDownloadStore() = default;
    virtual TDownloadInfo ReadRecord(const std::string& url) = 0;
    // The server's validator of the file (ETag or Last-Modified) seen when the download began.
    virtual std::string ReadValidator(const std::string& url) = 0;
    virtual void SaveValidator(const std::string& url, const std::string& validator) = 0;
    // The pieces of a download fetched over several connections; none for one connection.
    virtual std::vector<TPiece> ReadPieces(const std::string& url) = 0;
    // Stores each piece as it stands; pieces are only ever split, never merged.
    virtual void SavePieces(const std::string& url, const std::vector<TPiece>& pieces) = 0;
    virtual void ClearPieces(const std::string& url) = 0;
};

// One running download: fetches one URL into one file on its own thread, resuming from what
// is on disk, with up to five attempts. A large file from a server that sends ranges comes
// over several connections at once, in pieces that resume one by one. It posts WM_DOWNLOAD_PROGRESS
// (at most once a second, and for the first chunk), WM_DOWNLOAD_FINISHED, or WM_DOWNLOAD_ENDED when
// it gives up; each message carries a TDownloadInfo and the worker's serial as param.
class TDownload : public std::enable_shared_from_this<TDownload> {
public:
    // Smaller files come over one connection: more would not pay for their requests.
    static constexpr int64_t kSplitMinimum = 4 * 1024 * 1024;
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/39.0.2171.95 Safari/537.36 Download";

    struct TOptions {
        int maxAttempts = 5;
        int retryDelayMs = 5000;
        long readTimeoutMs = 60000;
        std::string caFile;  // a certificate to trust instead of the system store
        // What the page's engine would have sent for the file (its cookies, the referring
        // page), so that a download behind a sign-in gets the same file; and its user agent.
        std::vector<std::string> headers;
        std::string userAgent = kUserAgent;
        int connections = 4;  // at most this many at once for one file
    };

    static std::shared_ptr<TDownload> Create(IDownloadStore& store, TMessageTarget& target,
                                             const std::string& fileName, const std::string& url,
                                             uint64_t serial, const TOptions& options);

    void Start();
    // Cuts a running transfer at once and starts no further attempt. No message is posted
    // after Stop returns, and the store is not touched again.
    void Stop();
    // Waits until the thread has ended (true) or the time-out passed.
    bool WaitFor(int timeoutMs);
    uint64_t Serial() const { return serial_; }

private:
    enum class TOutcome { Finished, Partial, Failed, StartOver };

    TDownload(IDownloadStore& store, TMessageTarget& target, std::string fileName, std::string url,
              uint64_t serial, TOptions options);
    void Run();
    TOutcome Attempt(bool startOver);
    // The request every transfer of this download starts from.
    THttpRequest BaseRequest() const;
    // Fetches the missing parts of the pieces over several connections.
    TOutcome FetchPieces(int fd, const std::string& validator, std::vector<TPiece> pieces);
    // Cuts the file at end; false, with the reason kept, when the file refuses.
    bool CutFile(int fd, int64_t end);
    // Reports the download finished, its file cut at end first unless end is -1.
    TOutcome Finish(int fd, int64_t end);
    void ReportProgress(int64_t attemptBytes, std::chrono::steady_clock::time_point start);
    // Posts under the lock, and only while running.
    bool Post(int message, TDownloadInfo info);
    bool SleepBeforeRetry();

    IDownloadStore& store_;
    TMessageTarget& target_;
    const std::string fileName_;
    const std::string url_;
    const uint64_t serial_;
    const TOptions options_;

    std::mutex lock_;
    std::condition_variable wake_;
    bool running_ = true;
    bool ended_ = false;
    THttpClient* client_ = nullptr;  // the current attempt's client, under lock_
    TPieceFetch* pieces_ = nullptr;  // or its connections, under lock_

    std::string reason_;       // why the last attempt failed, as the user reads it
    int64_t downloaded_ = 0;   // bytes in the file
    bool wroteBytes_ = false;  // this worker has put bytes into the file
    bool onePiece_ = false;    // the server's pieces could not be trusted: one connection
    int64_t totalSize_ = 0;
};
