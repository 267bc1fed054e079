/*
 * Joins the save dialog to the download queue. Run fills the dialog from the offer, starts a size
 * check when the offer's size is not positive, and proposes a folder through ProposedFolder. Once
 * the user accepts, it records the chosen folder in the config, creates it, removes any earlier
 * download of the same address and starts the queue. Run returns false on cancel or when the queue
 * refuses the start, and fills started only on success.
 */
#include "downloads/ui/TNewDownload.h"

#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "common/FileUtils.h"
#include "common/TextUtils.h"
#include "common/ui/MessageBox.h"
#include "downloads/TDownloadQueue.h"
#include "downloads/ui/TFormDownloadSave.h"
#include "downloads/ui/TSizeCheck.h"
#include "store/TConfig.h"

// exists is called only for a non-empty folder. For example, with mode 0, an empty options folder
// and a last folder that no longer exists, the default folder is returned.
std::string TNewDownload::ProposedFolder(uint8_t folderMode, const std::string& optionsFolder,
                                         const std::string& lastFolder,
                                         const std::string& defaultFolder,
                                         const std::function<bool(const std::string&)>& exists) {
    const std::string folder = folderMode != 0 ? optionsFolder : lastFolder;
    return !folder.empty() && exists(folder) ? folder : defaultFolder;
}

bool TNewDownload::Run(QWidget* owner, const TDownloadOffer& offer, TDownloadQueue& queue,
                       TConfig& config, const std::string& defaultFolder, TDownloadInfo& started) {
    TFormDownloadSave form(owner);
    form.bsSkinEditUrl->setText(QString::fromStdString(offer.url));
    form.bsSkinEditUrl->setCursorPosition(0);
    form.bsSkinEditFileName->setText(QString::fromStdString(offer.fileName));
    int64_t totalSize = offer.totalSize;
    form.bsSkinLabelFileSize->setText(QString::fromStdString(FormatFileSize(totalSize)));
    // An engine that did not know the size yet: the server is asked while the dialog shows.
    std::unique_ptr<TSizeCheck> sizeCheck;
    if (totalSize <= 0) {
        sizeCheck = std::make_unique<TSizeCheck>(offer, [&form, &totalSize](int64_t length) {
            totalSize = length;
            form.bsSkinLabelFileSize->setText(QString::fromStdString(FormatFileSize(length)));
        });
    }
    const std::string folder =
        ProposedFolder(config.DownloadFolderMode, config.DownloadFolder, config.LastDownloadFolder,
                       defaultFolder, [](const std::string& f) { return DirectoryExists(f); });
    form.bsSkinEditSavePath->setText(QString::fromStdString(folder));
    if (form.exec() != QDialog::Accepted) return false;

    const std::string path = form.ResultPath();
    // The folder is the path up to and including its last '/': "/home/u/dl/a.zip" gives
    // "/home/u/dl/". A path with no '/' gives npos + 1, which is 0, so an empty folder.
    const std::string chosenFolder = path.substr(0, path.rfind('/') + 1);
    config.LastDownloadFolder = chosenFolder;
    // The folder is kept both in memory and in the stored settings, so the next proposal can offer
    // it.
    config.SetValue(TConfig::kLastDownloadFolder, chosenFolder);
    ForceDirectories(chosenFolder);
    // The row of an earlier download of the address gives way to this one; its file stays.
    if (queue.Exists(offer.url)) queue.Remove(offer.url);
    // The headers and user agent are handed over before Start, so the first request can carry
    // them.
    queue.SetRequestHeaders(offer.url, offer.headers, offer.userAgent);
    const auto result = queue.Start(offer.url, path, totalSize);
    if (result != TDownloadQueue::TStartResult::Started) {
        // Only UrlTooLong has its own message; every other result that is not Started is shown as
        // a path that is too long.
        ShowMessageBox(result == TDownloadQueue::TStartResult::UrlTooLong
                           ? QStringLiteral("下载地址太长，无法下载。")
                           : QStringLiteral("文件路径太长，请换一个较短的文件名或目录。"),
                       0x30);
        return false;
    }
    // The new record starts with no bytes downloaded and an empty last field.
    started = {path, offer.url, 0, totalSize, TDownloadInfo::kDownloading, ""};
    return true;
}
