#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "downloads/TDownload.h"
#include "downloads/TDownloadInfo.h"

class TDb;
struct TMessage;
class TMessageTarget;

// The single owner of all downloads: their rows in wb_download, the running workers, and the
// messages the workers send. Workers post to the queue's inbox; whoever owns the inbox hands
// every message to HandleMessage on the main thread.
class TDownloadQueue : public IDownloadStore {
public:
    enum class TStartResult { Started, UrlTooLong, FileNameTooLong, Invalid };

    // owner receives WM_DOWNLOAD_FINISHED (param 0, the finished row as payload) when a
    // download finishes.
    TDownloadQueue(TDb& db, TMessageTarget& inbox, TMessageTarget& owner);
    // Stops every worker and pauses every row still downloading.
    ~TDownloadQueue() override;

    std::function<void(const TDownloadInfo&)> OnProgress;
    std::function<void(const TDownloadInfo&)> OnFinished;
    // A worker stopped on its own without finishing (all attempts failed).
    std::function<void(const TDownloadInfo&)> OnEnded;

    TStartResult Start(const std::string& url, const std::string& fileName, int64_t totalSize);
    // Headers the download's requests carry from now on in this run (cookies, referrer): held
    // in memory only, never written to the table.
    void SetRequestHeaders(const std::string& url, std::vector<std::string> headers,
                           const std::string& userAgent);
    // The downloads that were running when the browser last ended (closed or killed): they
    // are paused now, and are handed out once so that the user can be offered them.
    std::vector<TDownloadInfo> TakeInterrupted();
    void Stop(const std::string& url);
    void Remove(const std::string& url);
    bool Exists(const std::string& url);
    bool IsRunning(const std::string& url) const;

    bool AddRecord(const TDownloadInfo& info);
    TDownloadInfo ReadRecord(const std::string& url) override;
    std::vector<TDownloadInfo> LoadAll();
    bool SaveProgress(const TDownloadInfo& info);
    bool SetState(const std::string& url, uint8_t state);
    void PauseAllActive();
    void ClearInactive();

    std::string ReadValidator(const std::string& url) override;
    void SaveValidator(const std::string& url, const std::string& validator) override;
    std::vector<TPiece> ReadPieces(const std::string& url) override;
    void SavePieces(const std::string& url, const std::vector<TPiece>& pieces) override;
    void ClearPieces(const std::string& url) override;

    // Handles WM_DOWNLOAD_PROGRESS, WM_DOWNLOAD_FINISHED and WM_DOWNLOAD_ENDED; false for
    // other messages.
    bool HandleMessage(const TMessage& message);

    // Worker settings (tests shorten the retry delay and trust their own certificate).
    TDownload::TOptions Options;

private:
    // The running worker of the url when it is the one with this serial.
    bool IsCurrent(const std::string& url, int64_t serial) const;

    TDb& db_;
    TMessageTarget& inbox_;
    TMessageTarget& owner_;
    std::recursive_mutex lock_;
    std::map<std::string, std::shared_ptr<TDownload>> registry_;  // Md5Hex(url) -> worker
    struct TRequestExtras {
        std::vector<std::string> headers;
        std::string userAgent;
    };
    std::map<std::string, TRequestExtras> extras_;  // Md5Hex(url) -> what its requests carry
    uint64_t nextSerial_ = 1;
};
