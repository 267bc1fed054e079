#include "downloads/TDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "common/Log.h"
#include "common/Messages.h"
#include "common/THttpClient.h"
#include "common/TMessageTarget.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

// "bytes a-b/total" or "bytes */total"; -1 for what is not given.
void ParseContentRange(const std::string& value, int64_t& first, int64_t& total) {
    first = -1;
    total = -1;
    const std::string text = Trim(value);
    if (!StartsWithNoCase(text, "bytes")) return;
    const size_t slash = text.find('/');
    std::string range =
        Trim(text.substr(5, slash == std::string::npos ? std::string::npos : slash - 5));
    if (!range.empty() && range != "*") {
        const size_t dash = range.find('-');
        if (dash != std::string::npos && dash > 0) first = LeadingDigits(range.substr(0, dash));
    }
    if (slash != std::string::npos) {
        const std::string t = Trim(text.substr(slash + 1));
        if (!t.empty() && t != "*") total = LeadingDigits(t);
    }
}

// If-Range needs a strong validator: a strong ETag, else Last-Modified.
std::string ValidatorOf(const THttpResponse& response) {
    const std::string etag = response.Header("etag");
    if (!etag.empty() && !StartsWith(etag, "W/")) return etag;
    return response.Header("last-modified");
}

// Owns the file descriptor of one attempt.
struct TFile {
    int fd = -1;
    ~TFile() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::shared_ptr<TDownload> TDownload::Create(IDownloadStore& store, TMessageTarget& target,
                                             const std::string& fileName, const std::string& url,
                                             uint64_t serial, const TOptions& options) {
    return std::shared_ptr<TDownload>(new TDownload(store, target, fileName, url, serial, options));
}

TDownload::TDownload(IDownloadStore& store, TMessageTarget& target, std::string fileName,
                     std::string url, uint64_t serial, TOptions options)
    : store_(store),
      target_(target),
      fileName_(std::move(fileName)),
      url_(std::move(url)),
      serial_(serial),
      options_(std::move(options)) {}

void TDownload::Start() {
    std::thread([self = shared_from_this()] { self->Run(); }).detach();
}

void TDownload::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        running_ = false;
        if (client_) client_->Abort();
    }
    wake_.notify_all();
}

bool TDownload::WaitFor(int timeoutMs) {
    std::unique_lock<std::mutex> guard(lock_);
    return wake_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return ended_; });
}

bool TDownload::Post(int message, TDownloadInfo info) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!running_) return false;
    info.Url = url_;
    target_.PostWith(message, std::move(info), static_cast<int64_t>(serial_));
    return true;
}

bool TDownload::SleepBeforeRetry() {
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait_for(guard, std::chrono::milliseconds(options_.retryDelayMs),
                   [this] { return !running_; });
    return running_;
}

void TDownload::Run() {
    int failures = 0;
    bool startOver = false;
    bool finished = false;
    while (failures < options_.maxAttempts) {
        const TOutcome outcome = Attempt(startOver);
        if (outcome == TOutcome::Finished) {
            finished = true;
            break;
        }
        if (outcome == TOutcome::Partial) continue;  // progress made: not a failure
        if (outcome == TOutcome::StartOver && !startOver) {
            // The file on the server is not the one begun: fetch it whole, at once.
            startOver = true;
            continue;
        }
        startOver = false;
        ++failures;
        if (!SleepBeforeRetry()) break;
    }
    if (!finished) {
        // Gave up (or was stopped, in which case Post sends nothing): the queue pauses the row
        // and forgets this worker instead of showing it as downloading for ever.
        TDownloadInfo info;
        info.Position = downloaded_;
        info.TotalSize = totalSize_;
        info.State = TDownloadInfo::kPaused;
        Post(WM_DOWNLOAD_ENDED, std::move(info));
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        ended_ = true;
    }
    wake_.notify_all();
}

TDownload::TOutcome TDownload::Attempt(bool startOver) {
    TDownloadInfo row;
    std::string validator;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!running_) return TOutcome::Failed;
        row = store_.ReadRecord(url_);
        validator = store_.ReadValidator(url_);
    }
    totalSize_ = row.TotalSize;

    // Resume from the bytes really on disk (the row may lag a second behind them); a new
    // download, a missing file or a changed file on the server starts from nothing.
    struct stat st {};
    const bool nameTaken = lstat(fileName_.c_str(), &st) == 0;
    const bool fileExists = nameTaken && S_ISREG(st.st_mode);
    // The row may not have heard of this worker's own bytes yet.
    const bool fresh = startOver || !fileExists || (row.Position <= 0 && !wroteBytes_);
    const int64_t resumeAt = fresh ? 0 : static_cast<int64_t>(st.st_size);

    // What a give-up reports: the bytes on disk, also when the file cannot be opened now (the
    // row must not be told 0, or the next resume would throw them away).
    downloaded_ = fileExists && row.Position > 0 ? static_cast<int64_t>(st.st_size) : resumeAt;
    TFile file;
    // Never through a link: one planted at the file's name (dangling or not) is not followed,
    // and a name that holds nothing is created anew, exclusively.
    file.fd = open(fileName_.c_str(),
                   O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (fresh ? O_TRUNC : 0) |
                       (nameTaken ? 0 : O_EXCL),
                   0644);
    if (file.fd < 0) {
        WriteLog("DownloadThread Error: cannot open " + fileName_ + ": " + std::strerror(errno));
        return TOutcome::Failed;
    }
    downloaded_ = resumeAt;

    THttpClient client;
    THttpRequest request;
    request.url = HasMultiByteChars(url_) ? EncodeLastUrlSegment(url_) : url_;
    request.userAgent = options_.userAgent;
    request.headers = options_.headers;
    request.readTimeoutMs = options_.readTimeoutMs;
    request.rangeFrom = resumeAt;
    request.ifRange = resumeAt > 0 ? validator : std::string();
    request.caFile = options_.caFile;
    request.bufferSize = 512 * 1024;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!running_) return TOutcome::Failed;
        client_ = &client;
    }

    int64_t writeAt = resumeAt;
    int64_t attemptBytes = 0;
    bool alreadyComplete = false;
    bool mustStartOver = false;
    std::string failure;
    const Clock::time_point transferStart = Clock::now();
    Clock::time_point lastReport{};
    bool firstReport = true;

    const THttpResponse response = client.Perform(
        request,
        [&](const char* data, size_t size) {
            size_t done = 0;
            while (done < size) {
                const ssize_t n =
                    pwrite(file.fd, data + done, size - done, writeAt + static_cast<int64_t>(done));
                if (n < 0) {
                    failure =
                        std::string("cannot write ") + fileName_ + ": " + std::strerror(errno);
                    return false;
                }
                done += static_cast<size_t>(n);
            }
            writeAt += static_cast<int64_t>(size);
            attemptBytes += static_cast<int64_t>(size);
            wroteBytes_ = true;
            downloaded_ = writeAt;
            const Clock::time_point now = Clock::now();
            if (firstReport || now - lastReport >= std::chrono::seconds(1)) {
                firstReport = false;
                lastReport = now;
                double elapsed =
                    std::round(std::chrono::duration<double>(now - transferStart).count());
                if (elapsed < 1) elapsed = 1;
                const auto speed = static_cast<int64_t>(std::llround(attemptBytes / elapsed));
                TDownloadInfo info;
                info.Position = downloaded_;
                info.TotalSize = totalSize_;
                info.State = TDownloadInfo::kDownloading;
                info.Speed = FormatFileSize(speed) + "/S " + FormatFileSize(downloaded_) + "/" +
                             FormatFileSize(totalSize_);
                Post(WM_DOWNLOAD_PROGRESS, std::move(info));
            }
            return true;
        },
        [&](const THttpResponse& head) {
            int64_t first = -1;
            int64_t total = -1;
            ParseContentRange(head.Header("content-range"), first, total);
            const std::string served = ValidatorOf(head);
            if (head.status == 206) {
                if (!validator.empty() && !served.empty() && served != validator && resumeAt > 0) {
                    mustStartOver =
                        true;  // a server that ignores If-Range sent part of another file
                    return false;
                }
                if (first < 0 || first > resumeAt) {
                    failure = "the server sent a range that does not continue the file";
                    return false;
                }
                writeAt = first;  // written where the server says it starts
                if (total > 0) totalSize_ = total;
            } else if (head.status == 200) {
                // The whole file: no range support, or it changed since the download began.
                if (ftruncate(file.fd, 0) != 0) {
                    failure = std::string("cannot truncate ") + fileName_;
                    return false;
                }
                writeAt = 0;
                downloaded_ = 0;
                // The whole file: its length is the server's, or unknown until it has come.
                const std::string length = head.Header("content-length");
                totalSize_ = length.empty() ? 0 : LeadingDigits(length);
            } else if (head.status == 416) {
                // Nothing after the bytes on disk: complete (an empty file asked from 0 too).
                if (total >= 0 && total == resumeAt) {
                    alreadyComplete = true;  // every byte is on disk already
                    totalSize_ = total;
                } else {
                    mustStartOver = true;
                }
                return false;
            } else {
                failure = "HTTP status " + std::to_string(head.status);
                return false;
            }
            if (!served.empty() && served != validator) {
                std::lock_guard<std::mutex> guard(lock_);
                if (running_) store_.SaveValidator(url_, served);
            }
            return true;
        });

    {
        std::lock_guard<std::mutex> guard(lock_);
        client_ = nullptr;
    }
    if (alreadyComplete || (response.completed && failure.empty())) {
        // The file ends where this answer ended.
        if (!alreadyComplete && ftruncate(file.fd, writeAt) != 0) {
            WriteLog("DownloadThread Error: cannot truncate " + fileName_);
            return TOutcome::Failed;
        }
        if (totalSize_ > 0 && downloaded_ < totalSize_) {
            // An answer that ended before the file did (a capped range, a connection closed
            // early under a close-delimited answer): the rest is asked for next.
            WriteLog("DownloadThread: the answer ended at " + std::to_string(downloaded_) + " of " +
                     std::to_string(totalSize_) + " bytes; asking for the rest");
            return attemptBytes > 0 ? TOutcome::Partial : TOutcome::Failed;
        }
        if (totalSize_ <= 0) totalSize_ = downloaded_;
        TDownloadInfo info;
        info.Position = downloaded_;
        info.TotalSize = totalSize_;
        info.State = TDownloadInfo::kFinished;
        Post(WM_DOWNLOAD_FINISHED, std::move(info));
        return TOutcome::Finished;
    }
    if (mustStartOver) {
        WriteLog("DownloadThread Error: the file changed on the server; starting over");
        return TOutcome::StartOver;
    }
    WriteLog("DownloadThread Error: " + (failure.empty() ? response.error : failure));
    return TOutcome::Failed;
}
