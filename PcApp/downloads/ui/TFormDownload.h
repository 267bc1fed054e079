#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "downloads/TDownloadInfo.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPainter;
class QRect;
class QUrl;
class TConfig;
class TDomainAuth;
class TDownloadQueue;

// "下载": every download in a row of its own, followed live; pause and resume, re-download,
// delete, copy the address, open the file or its folder. At most one exists; the queue's
// events are cleared when it goes, and the downloads go on without it.
class TFormDownload : public QDialog {
public:
    TFormDownload(TDownloadQueue& queue, const TDomainAuth* identity, TConfig& config,
                  QWidget* parent);
    ~TFormDownload() override;

    // A download started while the window is open.
    // A new download's row, in place of an earlier one of the same address.
    void AddRow(const TDownloadInfo& info);
    const std::vector<TDownloadInfo>& Rows() const { return rows_; }
    int RowOf(const std::string& url) const;

    void Toggle(int row);
    void ReDownload(int row);
    void Delete(int row);
    void OpenFile(int row);
    void OpenFolder(int row);
    void CopyUrl(int row);
    // The zones of a row, in list coordinates; the first hit decides a release.
    void ClickAt(const QPoint& point);

    QListWidget* StringGrid1;
    QLabel* LabelEmpty;  // in the list's place while there is no download
    QMenu* bsSkinPopupMenu1;
    QAction* NStartDownload;
    QAction* NDeleteDownload;
    QAction* NReDownload;
    QAction* NCopyDownloadUrl;
    QAction* NOpenFile;
    QAction* NOpenDirectory;

    // How files and folders are opened (the desktop's programs); tests look instead.
    std::function<void(const QUrl&)> OpenUrl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TDownloadRowDelegate;
    // The list while it has rows, else the note that there are none.
    void ShowListOrNote();
    void PaintRow(QPainter& g, const QRect& cell, int row) const;
    void Progress(const TDownloadInfo& info);
    void SetState(const std::string& url, uint8_t state);
    // A download that gave up: its row shows the reason and the bytes on disk.
    void Ended(const TDownloadInfo& info);
    void PopupMenu(const QPoint& at);
    // The row under a point of the list, or -1.
    int RowAt(const QPoint& point) const;

    TDownloadQueue& queue_;
    const TDomainAuth* identity_;
    TConfig& config_;
    std::vector<TDownloadInfo> rows_;
    QElapsedTimer lastRefresh_;
};
