/*
 * Takes a view's download request, refuses an address the queue is running, and posts the rest as
 * an offer, so that the new-download dialog runs later from the message loop. A started download
 * becomes a manager row only while the manager exists. The manager is made on first show, parented
 * to whatever window the window_ callback gives then, and is deleted with this object. A finished
 * download plays the sound when the configuration asks, and always shows the notice.
 */
#include "shell/page/TDownloadEntry.h"

#include "common/TMessageTarget.h"
#include "common/ui/MessageBox.h"
#include "downloads/DownloadNames.h"
#include "downloads/TDownloadOffer.h"
#include "downloads/TDownloadQueue.h"
#include "downloads/ui/TFinishedNotice.h"
#include "downloads/ui/TFinishedSound.h"
#include "downloads/ui/TFormDownload.h"
#include "downloads/ui/TNewDownload.h"
#include "shell/TEngineView.h"
#include "store/TConfig.h"

TDownloadEntry::TDownloadEntry(std::function<QWidget*()> window, TMessageTarget& self,
                               TDownloadQueue& queue, TConfig& config, const TDomainAuth* identity,
                               std::string defaultFolder, const std::string& programDir)
    : window_(std::move(window)),
      self_(self),
      queue_(queue),
      config_(config),
      identity_(identity),
      defaultFolder_(std::move(defaultFolder)),
      sound_(std::make_unique<TFinishedSound>(programDir)),
      notice_(std::make_unique<TFinishedNotice>()) {}

TDownloadEntry::~TDownloadEntry() {
    // The QPointer is null once the manager has been destroyed, and deleting null does nothing.
    delete manager_.data();
}

TDownloadOffer TDownloadEntry::OfferFor(const TDownloadRequest& request) {
    TDownloadOffer offer;
    // Example: no Content-Disposition and an engine name "report.pdf" give
    // SafeFileName("report.pdf"); with neither, the name comes from the address.
    offer.url = request.url;
    // A name the server gave wins; else the engine's; else the address's.
    offer.fileName = !request.contentDisposition.empty() || request.suggestedName.empty()
                         ? SuggestedFileName(request.contentDisposition, request.url)
                         : SafeFileName(request.suggestedName);
    offer.totalSize = request.totalBytes;
    if (!request.cookies.empty()) offer.headers.push_back("Cookie: " + request.cookies);
    // A referrer of about:blank counts as none, so no Referer header is sent.
    if (!request.referrer.empty() && request.referrer != "about:blank")
        offer.headers.push_back("Referer: " + request.referrer);
    offer.userAgent = request.userAgent;
    return offer;
}

void TDownloadEntry::Requested(const TDownloadRequest& request) {
    // A request without an address is dropped.
    if (request.url.empty()) return;
    // An address being downloaded now is in the manager; one downloaded before is offered
    // again, under a name of its own.
    if (queue_.IsRunning(request.url)) {
        ShowMessageBox(QStringLiteral("文件已经在下载任务中！"), 0);
        ShowManager();
        return;
    }
    self_.PostWith(WM_NEW_DOWNLOAD, OfferFor(request));
}

void TDownloadEntry::NewDownload(const TDownloadOffer& offer) {
    TDownloadInfo started;
    // Run returns false when no download started, and then nothing changes.
    if (!TNewDownload::Run(window_(), offer, queue_, config_, defaultFolder_, started)) return;
    if (manager_) manager_->AddRow(started);
}

void TDownloadEntry::Finished(const TDownloadInfo& row) {
    if (config_.DownloadSound) sound_->Play();
    notice_->Show(row.FileName);
}

TFormDownload* TDownloadEntry::Manager() const {
    return manager_;
}

void TDownloadEntry::ShowManager() {
    // Made only on first call; later calls bring the same window forward.
    if (!manager_) manager_ = new TFormDownload(queue_, identity_, config_, window_());
    manager_->show();
    manager_->raise();
    manager_->activateWindow();
}

void TDownloadEntry::OfferInterrupted() {
    // The manager opens only when the last run left something unfinished.
    if (!queue_.TakeInterrupted().empty()) ShowManager();
}
