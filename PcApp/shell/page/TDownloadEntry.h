#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

class TConfig;
class TDomainAuth;
class TDownloadQueue;
class TFinishedNotice;
class TFinishedSound;
class TFormDownload;
class TMessageTarget;
class QWidget;
struct TDownloadInfo;
struct TDownloadOffer;
struct TDownloadRequest;

// Where the files pages offer enter the browser's own downloader: the offer from either
// engine, the new-download dialog, the download manager (at most one) and the finished sound.
// One for the process: its dialogs belong to the window the user last worked in (window).
class TDownloadEntry {
public:
    TDownloadEntry(std::function<QWidget*()> window, TMessageTarget& self, TDownloadQueue& queue,
                   TConfig& config, const TDomainAuth* identity, std::string defaultFolder,
                   const std::string& programDir);
    // Closes the manager, which lets go of the queue's events.
    ~TDownloadEntry();

    // A view's download: refused when the address is in the list already, else posted as
    // WM_NEW_DOWNLOAD so that the dialog shows after the engine's event has returned.
    void Requested(const TDownloadRequest& request);
    // WM_NEW_DOWNLOAD: the dialog, then the download.
    void NewDownload(const TDownloadOffer& offer);
    // WM_DOWNLOAD_FINISHED: the sound, and the desktop's notice with the file's folder.
    void Finished(const TDownloadInfo& row);
    void ShowManager();
    // Downloads the last run left unfinished: the manager shows them, ready to go on.
    void OfferInterrupted();

    TFormDownload* Manager() const;
    TFinishedSound& Sound() const { return *sound_; }
    TFinishedNotice& Notice() const { return *notice_; }

    static TDownloadOffer OfferFor(const TDownloadRequest& request);

private:
    std::function<QWidget*()> window_;
    TMessageTarget& self_;
    TDownloadQueue& queue_;
    TConfig& config_;
    const TDomainAuth* identity_;
    std::string defaultFolder_;
    std::unique_ptr<TFinishedSound> sound_;
    std::unique_ptr<TFinishedNotice> notice_;
    QPointer<TFormDownload> manager_;
};
