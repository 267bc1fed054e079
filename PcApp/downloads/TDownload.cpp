#include "downloads/TDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "common/Log.h"
#include "common/Messages.h"
#include "common/THttpClient.h"
#include "common/TMessageTarget.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "downloads/FileWrites.h"
#include "downloads/RangeAnswers.h"
#include "downloads/TContentDecoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whether the file is a web page itself, so that an HTML answer may be it.
bool NamesAPage(const std::string& fileName) {
    const std::string lower = LowerAscii(fileName);
    return EndsWith(lower, ".htm") || EndsWith(lower, ".html") || EndsWith(lower, ".xhtml");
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
        if (pieces_) pieces_->Abort();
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
        info.Reason = reason_.empty() ? "下载失败" : reason_;
        Post(WM_DOWNLOAD_ENDED, std::move(info));
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        ended_ = true;
    }
    wake_.notify_all();
}

THttpRequest TDownload::BaseRequest() const {
    THttpRequest request;
    request.url = HasMultiByteChars(url_) ? EncodeLastUrlSegment(url_) : url_;
    request.userAgent = options_.userAgent;
    request.headers = options_.headers;
    request.readTimeoutMs = options_.readTimeoutMs;
    request.caFile = options_.caFile;
    request.bufferSize = 512 * 1024;
    return request;
}

void TDownload::ReportProgress(int64_t attemptBytes, Clock::time_point start) {
    double elapsed = std::round(std::chrono::duration<double>(Clock::now() - start).count());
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

bool TDownload::CutFile(int fd, int64_t end) {
    if (ftruncate(fd, end) == 0) return true;
    reason_ = WriteFailure();
    WriteLog("DownloadThread Error: cannot truncate " + fileName_);
    return false;
}

TDownload::TOutcome TDownload::Finish(int fd, int64_t end) {
    if (end >= 0 && !CutFile(fd, end)) return TOutcome::Failed;
    if (totalSize_ <= 0) totalSize_ = downloaded_;
    TDownloadInfo info;
    info.Position = downloaded_;
    info.TotalSize = totalSize_;
    info.State = TDownloadInfo::kFinished;
    Post(WM_DOWNLOAD_FINISHED, std::move(info));
    return TOutcome::Finished;
}

TDownload::TOutcome TDownload::FetchPieces(int fd, const std::string& validator,
                                           std::vector<TPiece> pieces) {
    TPieceFetch fetch(fd, BaseRequest(), validator, totalSize_, std::move(pieces),
                      options_.connections);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!running_) return TOutcome::Failed;
        pieces_ = &fetch;
    }
    const Clock::time_point start = Clock::now();
    const int64_t before = downloaded_;
    const TPieceFetch::TResult result =
        fetch.Run([&](const std::vector<TPiece>& now, int64_t have) {
            downloaded_ = have;
            if (have > before) wroteBytes_ = true;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (running_) store_.SavePieces(url_, now);
            }
            ReportProgress(have - before, start);
        });
    {
        std::lock_guard<std::mutex> guard(lock_);
        pieces_ = nullptr;
    }
    switch (result) {
        case TPieceFetch::TResult::Whole: {
            const TOutcome outcome = Finish(fd, totalSize_);
            if (outcome == TOutcome::Finished) store_.ClearPieces(url_);
            return outcome;
        }
        case TPieceFetch::TResult::Progress:
            WriteLog("DownloadThread: pieces stopped early (" + fetch.Reason() + "); going on");
            return TOutcome::Partial;
        case TPieceFetch::TResult::StartOver:
            // A server that answered pieces once and then not may do so again: the file
            // comes over one connection from now on.
            onePiece_ = true;
            WriteLog("DownloadThread Error: " + fetch.Reason() + "; starting over");
            return TOutcome::StartOver;
        case TPieceFetch::TResult::Failed:
            break;
    }
    reason_ = fetch.Reason();
    WriteLog("DownloadThread Error: " + reason_);
    return TOutcome::Failed;
}

TDownload::TOutcome TDownload::Attempt(bool startOver) {
    TDownloadInfo row;
    std::string validator;
    std::vector<TPiece> pieces;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!running_) return TOutcome::Failed;
        row = store_.ReadRecord(url_);
        validator = store_.ReadValidator(url_);
        pieces = store_.ReadPieces(url_);
    }
    totalSize_ = row.TotalSize;

    // Resume from the bytes really on disk (the row may lag a second behind them); a new
    // download, a missing file or a changed file on the server starts from nothing.
    struct stat st {};
    const bool nameTaken = lstat(fileName_.c_str(), &st) == 0;
    const bool fileExists = nameTaken && S_ISREG(st.st_mode);
    // A file fetched in pieces has holes: its size says nothing, its pieces say what is there,
    // whatever the row (which may lag behind) says. Read as a file of one piece, its holes
    // would be taken for bytes.
    const bool inPieces = !startOver && fileExists && !pieces.empty();
    // The row may not have heard of this worker's own bytes yet.
    const bool fresh =
        !inPieces && (startOver || !fileExists || (row.Position <= 0 && !wroteBytes_));
    if (!inPieces && !pieces.empty()) store_.ClearPieces(url_);  // the file starts anew
    if (inPieces) {
        totalSize_ = 0;
        for (const TPiece& piece : pieces) totalSize_ = std::max(totalSize_, piece.last + 1);
    }
    const int64_t resumeAt = fresh || inPieces ? 0 : static_cast<int64_t>(st.st_size);

    // What a give-up reports: the bytes on disk, also when the file cannot be opened now (the
    // row must not be told 0, or the next resume would throw them away).
    downloaded_ = fileExists && row.Position > 0 ? static_cast<int64_t>(st.st_size) : resumeAt;
    if (inPieces) {
        downloaded_ = 0;
        for (const TPiece& piece : pieces) downloaded_ += std::min(piece.done, piece.Size());
    }
    TFile file;
    // Never through a link: one planted at the file's name (dangling or not) is not followed,
    // and a name that holds nothing is created anew, exclusively.
    file.fd = open(fileName_.c_str(),
                   O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (fresh ? O_TRUNC : 0) |
                       (nameTaken ? 0 : O_EXCL),
                   0644);
    if (file.fd < 0) {
        reason_ = WriteFailure();
        WriteLog("DownloadThread Error: cannot open " + fileName_ + ": " + std::strerror(errno));
        return TOutcome::Failed;
    }
    if (inPieces) return FetchPieces(file.fd, validator, std::move(pieces));
    downloaded_ = resumeAt;

    THttpClient client;
    THttpRequest request = BaseRequest();
    request.rangeFrom = resumeAt;
    request.ifRange = resumeAt > 0 ? validator : std::string();
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!running_) return TOutcome::Failed;
        client_ = &client;
    }

    int64_t writeAt = resumeAt;
    int64_t writeEnd = -1;  // one past the last byte this answer may write; -1: no bound known
    int64_t attemptBytes = 0;
    bool alreadyComplete = false;
    bool mustStartOver = false;
    int64_t splitTotal = 0;  // the file comes in pieces instead, this long
    std::string splitValidator;
    std::string failure;
    const Clock::time_point transferStart = Clock::now();
    Clock::time_point lastReport{};
    bool firstReport = true;

    std::unique_ptr<TContentDecoder> decoder;  // the server coded the file it sends whole
    // Puts the file's bytes in place and tells the progress.
    const auto put = [&](const char* data, size_t size) {
        // A server that sends more than the range or the file it named sends something
        // else: what is past the end is never written.
        if (writeEnd >= 0 && writeAt + static_cast<int64_t>(size) > writeEnd) {
            size = static_cast<size_t>(std::max<int64_t>(0, writeEnd - writeAt));
            failure = "服务器发来的数据比它说的范围多，不是这个文件";
        }
        if (!WriteAt(file.fd, data, size, writeAt)) {
            failure = WriteFailure();
            return false;
        }
        writeAt += static_cast<int64_t>(size);
        attemptBytes += static_cast<int64_t>(size);
        wroteBytes_ = true;
        downloaded_ = writeAt;
        const Clock::time_point now = Clock::now();
        if (firstReport || now - lastReport >= std::chrono::seconds(1)) {
            firstReport = false;
            lastReport = now;
            ReportProgress(attemptBytes, transferStart);
        }
        return failure.empty();
    };

    const THttpResponse response = client.Perform(
        request,
        [&](const char* data, size_t size) {
            if (!decoder) return put(data, size);
            if (decoder->Decode(data, size, put)) return true;
            if (failure.empty()) failure = "服务器发来的压缩数据已损坏";
            return false;
        },
        [&](const THttpResponse& head) {
            const std::string served = ValidatorOf(head);
            const int64_t known = totalSize_;  // what the row knew of the file, 0 when nothing
            const std::string lengthText = head.Header("content-length");
            const int64_t length = lengthText.empty() ? -1 : ByteCount(lengthText);
            const std::string coding = ContentCoding(head);
            if (!coding.empty()) {
                if (!TContentDecoder::Supports(coding)) {
                    failure = "服务器发来的是无法解开的编码（" + coding + "）的数据";
                    return false;
                }
                if (resumeAt > 0) {
                    // Its ranges count coded bytes, not the file's: the file comes again whole.
                    mustStartOver = true;
                    return false;
                }
                int64_t first = 0;
                int64_t last = 0;
                int64_t total = 0;
                if (head.status != 200 &&
                    !(head.status == 206 &&
                      ParseContentRange(head.Header("content-range"), first, last, total) &&
                      first == 0 && last + 1 == total)) {
                    failure = head.status == 206 || head.status == 200
                                  ? "服务器发来的数据范围与请求的不符"
                                  : "服务器返回错误（HTTP " + std::to_string(head.status) + "）";
                    return false;
                }
                // The whole file, coded: undone as it comes, its size known only at its end.
                decoder = std::make_unique<TContentDecoder>();
                writeAt = 0;
                downloaded_ = 0;
                totalSize_ = 0;
                return ftruncate(file.fd, 0) == 0;
            }
            // Whether the server proves it sends pieces of this file, from its start.
            bool sendsPieces = false;
            if (head.status == 206) {
                int64_t first = -1;
                int64_t last = -1;
                int64_t total = -1;
                if (!ParseContentRange(head.Header("content-range"), first, last, total) ||
                    first > resumeAt || (length >= 0 && length != last - first + 1)) {
                    failure = "服务器发来的数据范围与请求的不符";
                    return false;
                }
                // Part of the same file only when the server proves it: the validator it gave
                // before, and the total known before.
                if (resumeAt > 0 && ((!validator.empty() && served != validator) ||
                                     (known > 0 && total >= 0 && total != known) ||
                                     (validator.empty() && known > 0 && total < 0))) {
                    mustStartOver = true;
                    return false;
                }
                writeAt = first;  // written where the server says it starts
                writeEnd = last + 1;
                if (total > 0) totalSize_ = total;
                sendsPieces = first == 0 && total >= kSplitMinimum;
            } else if (head.status == 200) {
                // A whole answer to a resume replaces the bytes on disk only when it can be the
                // file: not a page where the file is not one, not empty, and of the size known
                // unless the server names a new version (its answer to If-Range).
                const bool newVersion =
                    !validator.empty() && !served.empty() && served != validator;
                if (resumeAt > 0 &&
                    ((StartsWith(LowerAscii(Trim(head.Header("content-type"))), "text/html") &&
                      !NamesAPage(fileName_)) ||
                     length == 0 || (!newVersion && known > 0 && length >= 0 && length != known))) {
                    failure =
                        "服务器发来的不是这个文件（可能需要重新登录网站），已下载的部分已保留";
                    return false;
                }
                // The whole file: no range support, or it changed since the download began.
                if (ftruncate(file.fd, 0) != 0) {
                    failure = WriteFailure();
                    return false;
                }
                writeAt = 0;
                downloaded_ = 0;
                // The whole file: its length is the server's, or unknown until it has come.
                totalSize_ = std::max<int64_t>(length, 0);
                if (length >= 0) writeEnd = length;
                sendsPieces = length >= kSplitMinimum &&
                              LowerAscii(Trim(head.Header("accept-ranges"))) == "bytes";
            } else if (head.status == 416) {
                // Nothing after the bytes on disk: complete (an empty file asked from 0 too).
                const std::string range = Trim(head.Header("content-range"));
                const size_t slash = range.find('/');
                const int64_t total =
                    slash == std::string::npos ? -1 : ByteCount(range.substr(slash + 1));
                if (total >= 0 && total == resumeAt && (known <= 0 || known == total)) {
                    alreadyComplete = true;  // every byte is on disk already
                    totalSize_ = total;
                } else {
                    mustStartOver = true;
                }
                return false;
            } else {
                failure = "服务器返回错误（HTTP " + std::to_string(head.status) + "）";
                return false;
            }
            if (!served.empty() && served != validator) {
                std::lock_guard<std::mutex> guard(lock_);
                if (running_) store_.SaveValidator(url_, served);
            }
            if (sendsPieces && resumeAt == 0 && options_.connections > 1 && !onePiece_) {
                // This answer only told what the file is; its pieces are asked for apart.
                splitTotal = totalSize_;
                splitValidator = served;
                return false;
            }
            return true;
        });

    {
        std::lock_guard<std::mutex> guard(lock_);
        client_ = nullptr;
    }
    if (splitTotal > 0) {
        std::vector<TPiece> plan = TPieceFetch::Plan(splitTotal, options_.connections);
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!running_) return TOutcome::Failed;
            store_.SavePieces(url_, plan);
        }
        totalSize_ = splitTotal;
        downloaded_ = 0;
        return FetchPieces(file.fd, splitValidator, std::move(plan));
    }
    if (alreadyComplete) return Finish(file.fd, -1);
    if (response.completed && failure.empty()) {
        // The file ends where this answer ended.
        if (!CutFile(file.fd, writeAt)) return TOutcome::Failed;
        if (decoder && !decoder->Ended()) {
            reason_ = "服务器发来的压缩数据不完整";
            WriteLog("DownloadThread Error: " + reason_);
            return TOutcome::Failed;
        }
        if ((totalSize_ > 0 && downloaded_ < totalSize_) || (writeEnd >= 0 && writeAt < writeEnd)) {
            // An answer that ended before the file did (a capped range, a connection closed
            // early under a close-delimited answer): the rest is asked for next.
            WriteLog("DownloadThread: the answer ended at " + std::to_string(downloaded_) + " of " +
                     std::to_string(totalSize_) + " bytes; asking for the rest");
            return attemptBytes > 0 ? TOutcome::Partial : TOutcome::Failed;
        }
        return Finish(file.fd, -1);
    }
    if (mustStartOver) {
        WriteLog("DownloadThread Error: the file changed on the server; starting over");
        return TOutcome::StartOver;
    }
    reason_ = failure.empty() ? "连接出错：" + response.error : failure;
    WriteLog("DownloadThread Error: " + reason_);
    return TOutcome::Failed;
}
