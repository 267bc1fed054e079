/*
 * A window that lists the downloads of a TDownloadQueue, one custom-painted row per download, in a
 * QListWidget whose items carry only the name. The data lives in rows_, which is kept index for
 * index with the list items. The row delegate hands painting to PaintRow, and an event filter on
 * the viewport hit-tests the same Zones boxes to turn hovers and left clicks into actions. The
 * queue's callbacks update rows_ and repaint, and the destructor clears them. Clicks and the
 * context menu lead to Toggle, Delete, ReDownload, OpenFile, OpenFolder and CopyUrl, and each of
 * these first checks that its row is in range.
 */
#include "downloads/ui/TFormDownload.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

#include "common/FileUtils.h"
#include "common/MessageBoxRules.h"
#include "common/TextUtils.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ScreenUtils.h"
#include "downloads/TDownloadQueue.h"
#include "downloads/ui/DownloadImages.h"
#include "downloads/ui/DownloadRows.h"
#include "downloads/ui/TFormDownloadDeleteConfirm.h"
#include "service/TDomainAuth.h"
#include "store/TConfig.h"

using namespace DownloadRows;

// Paints the row background and bottom rule, then leaves the rest to the form, which owns the
// delegate as its parent.
class TDownloadRowDelegate : public QStyledItemDelegate {
public:
    explicit TDownloadRowDelegate(TFormDownload* form) : QStyledItemDelegate(form), form_(form) {}
    void paint(QPainter* g, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // save and restore stop the pens and fonts that PaintRow sets from carrying over to the
        // next item.
        g->save();
        g->fillRect(option.rect,
                    option.state & QStyle::State_Selected ? QColor("#e8f0fe") : QColor(Qt::white));
        g->setPen(QColor("#eceff1"));
        g->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        form_->PaintRow(*g, option.rect, index.row());
        g->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Every row is kRowHeight tall; with uniform item sizes set, the view takes this hint once
        // for all rows.
        return QSize(621, kRowHeight);
    }

private:
    TFormDownload* form_;
};

namespace {

// The text cut one character at a time from its end until it fits; no dots are added.
QString Cut(const QString& text, int width, const QFontMetrics& metrics) {
    // Stops at an empty string, so a width narrower than one character gives nothing.
    QString cut = text;
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut) > width) cut.chop(1);
    return cut;
}

QRect ToRect(const TBox& box, const QRect& cell) {
    // An empty box gives a null QRect; callers only take the corner of boxes that the row's state
    // fills.
    return box.Empty() ? QRect() : QRect(cell.left() + box.x, cell.top() + box.y, box.w, box.h);
}

}  // namespace

TFormDownload::TFormDownload(TDownloadQueue& queue, const TDomainAuth* identity, TConfig& config,
                             QWidget* parent)
    : QDialog(parent, Qt::Window), queue_(queue), identity_(identity), config_(config) {
    setObjectName(QStringLiteral("TFormDownload"));
    setWindowTitle(QStringLiteral("下载"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(644, 612);
    // The default opener hands the URL to the desktop; OpenFile and OpenFolder go through this
    // hook.
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    StringGrid1 = new QListWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setItemDelegate(new TDownloadRowDelegate(this));
    StringGrid1->setMouseTracking(true);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setUniformItemSizes(true);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events reach the viewport, not the list widget, so the filter watches the viewport.
    StringGrid1->viewport()->installEventFilter(this);
    LabelEmpty = new QLabel(QStringLiteral("还没有下载任务。\n网页上下载的文件会在这里列出。"), this);
    LabelEmpty->setObjectName(QStringLiteral("LabelEmpty"));
    LabelEmpty->setAlignment(Qt::AlignCenter);
    LabelEmpty->setEnabled(false);  // drawn in the theme's quiet colour
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
    layout->addWidget(LabelEmpty);

    bsSkinPopupMenu1 = new QMenu(this);
    NStartDownload = bsSkinPopupMenu1->addAction(QStringLiteral("开始下载"));
    NDeleteDownload = bsSkinPopupMenu1->addAction(QStringLiteral("删除任务"));
    bsSkinPopupMenu1->addSeparator();
    NReDownload = bsSkinPopupMenu1->addAction(QStringLiteral("重新下载"));
    NCopyDownloadUrl = bsSkinPopupMenu1->addAction(QStringLiteral("复制下载地址"));
    bsSkinPopupMenu1->addSeparator();
    NOpenFile = bsSkinPopupMenu1->addAction(QStringLiteral("打开文件"));
    NOpenDirectory = bsSkinPopupMenu1->addAction(QStringLiteral("打开所在目录"));
    // Every menu action works on the current row, and PopupMenu makes the clicked row current
    // before the menu shows.
    const auto current = [this] { return StringGrid1->currentRow(); };
    connect(NStartDownload, &QAction::triggered, this, [this, current] { Toggle(current()); });
    connect(NDeleteDownload, &QAction::triggered, this, [this, current] { Delete(current()); });
    connect(NReDownload, &QAction::triggered, this, [this, current] { ReDownload(current()); });
    connect(NCopyDownloadUrl, &QAction::triggered, this, [this, current] { CopyUrl(current()); });
    connect(NOpenFile, &QAction::triggered, this, [this, current] { OpenFile(current()); });
    connect(NOpenDirectory, &QAction::triggered, this, [this, current] { OpenFolder(current()); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu(at); });
    connect(StringGrid1, &QListWidget::itemDoubleClicked, this,
            [this] { OpenFile(StringGrid1->currentRow()); });

    // AddRow drops any earlier row with the same URL, so each URL is listed once even if the queue
    // returns it twice.
    for (const TDownloadInfo& info : queue_.LoadAll()) AddRow(info);
    ShowListOrNote();
    queue_.OnProgress = [this](const TDownloadInfo& info) { Progress(info); };
    queue_.OnFinished = [this](const TDownloadInfo& info) {
        // Only the state comes from the callback; SetState reads the final sizes from the queue's
        // stored record.
        SetState(info.Url, TDownloadInfo::kFinished);
    };
    // A download that gave up shows as failed, with its reason and what is on disk, ready to
    // be tried again.
    queue_.OnEnded = [this](const TDownloadInfo& info) { Ended(info); };
    CenterOnScreen(this);
}

// The window deletes itself on close, so the callbacks are cleared here; otherwise the queue would
// call into a freed window.
TFormDownload::~TFormDownload() {
    queue_.OnProgress = nullptr;
    queue_.OnFinished = nullptr;
    queue_.OnEnded = nullptr;
}

void TFormDownload::AddRow(const TDownloadInfo& info) {
    // A re-added URL is removed from both rows_ and the list at the same index, then appended, so
    // it moves to the bottom and the indices stay in step.
    if (const int earlier = RowOf(info.Url); earlier >= 0) {
        rows_.erase(rows_.begin() + earlier);
        delete StringGrid1->takeItem(earlier);
    }
    rows_.push_back(info);
    StringGrid1->addItem(QString::fromStdString(NameOf(info)));
    ShowListOrNote();
}

void TFormDownload::ShowListOrNote() {
    StringGrid1->setVisible(!rows_.empty());
    LabelEmpty->setVisible(rows_.empty());
}

int TFormDownload::RowOf(const std::string& url) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Url == url) return static_cast<int>(i);
    return -1;
}

void TFormDownload::Progress(const TDownloadInfo& info) {
    // One update a second for the whole window: a busy list stays calm to read and cheap.
    if (lastRefresh_.isValid() && lastRefresh_.elapsed() < 1000) return;
    const int row = RowOf(info.Url);
    if (row < 0) return;
    rows_[static_cast<size_t>(row)].Position = info.Position;
    rows_[static_cast<size_t>(row)].Speed = info.Speed;
    // An update that does not know the total keeps the one already known.
    if (info.TotalSize > 0) rows_[static_cast<size_t>(row)].TotalSize = info.TotalSize;
    rows_[static_cast<size_t>(row)].State = TDownloadInfo::kDownloading;
    // Clearing the reason makes a row that had failed paint as running again.
    rows_[static_cast<size_t>(row)].Reason.clear();
    StringGrid1->viewport()->update();
    lastRefresh_.start();
}

// Not throttled. A paused row with a reason is what PaintRow draws as failed, with the reason in
// its right-hand text.
void TFormDownload::Ended(const TDownloadInfo& info) {
    const int row = RowOf(info.Url);
    if (row < 0) return;
    TDownloadInfo& entry = rows_[static_cast<size_t>(row)];
    entry.State = TDownloadInfo::kPaused;
    entry.Position = info.Position;
    if (info.TotalSize > 0) entry.TotalSize = info.TotalSize;
    entry.Reason = info.Reason;
    StringGrid1->viewport()->update();
}

void TFormDownload::SetState(const std::string& url, uint8_t state) {
    const int row = RowOf(url);
    if (row < 0) return;
    TDownloadInfo& entry = rows_[static_cast<size_t>(row)];
    entry.State = state;
    // Progress may have skipped the last updates, so the final position and total are read back
    // from the stored record.
    if (state == TDownloadInfo::kFinished) {
        const TDownloadInfo stored = queue_.ReadRecord(url);
        entry.Position = stored.Position;
        entry.TotalSize = stored.TotalSize;
    }
    StringGrid1->viewport()->update();
}

void TFormDownload::PaintRow(QPainter& g, const QRect& cell, int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const TDownloadInfo& info = rows_[static_cast<size_t>(row)];
    const QFontMetrics metrics = StringGrid1->fontMetrics();
    // The height of "啊" is the text height Zones uses; ClickAt and eventFilter measure it the same
    // way, so the boxes they test match the ones painted here.
    const int h = metrics.boundingRect(QStringLiteral("啊")).height();
    const int width = cell.width();
    g.drawPixmap(cell.left() + 2, cell.top() + 3, 32, 36, DownloadImage(TypeImage(info)));
    // The name is cut to 420 pixels for finished rows and 380 for others, leaving room for the
    // status text or the open buttons.
    const QString name = Cut(QString::fromStdString(NameOf(info)), NameWidth(info.State), metrics);
    g.setPen(QColor("#263238"));
    g.drawText(QPoint(cell.left() + 40, cell.top() + 5 + metrics.ascent()), name);
    const TZones zones = Zones(info.State, width, h);
    if (info.State != TDownloadInfo::kFinished) {
        // The bar sits 8 pixels below the name line and runs from x 40 to 90 short of the right
        // edge.
        const int barTop = cell.top() + 5 + metrics.height() + 8;
        const QRect bar(cell.left() + 40, barTop, width - 90 - 40, 3);
        g.fillRect(bar, QColor(192, 192, 192));
        // A failed row is red, with its reason where the speed goes, beside the name.
        const bool failed = info.State == TDownloadInfo::kPaused && !info.Reason.empty();
        const int filled = ProgressWidth(info, bar.width());
        if (filled > 0)
            g.fillRect(QRect(bar.left(), bar.top(), filled, 3),
                       failed ? QColor(198, 40, 40) : QColor(0, 128, 0));
        // The space between the name's end plus 16 and the text's right edge at width-90. For
        // example, with width 621 and a name 200 wide: 621-90-256 = 275.
        const int room = width - 90 - (40 + metrics.horizontalAdvance(name) + 16);
        const QString right =
            metrics.elidedText(QString::fromStdString(RightText(info)), Qt::ElideMiddle, room);
        g.setPen(failed ? QColor("#c62828") : QColor("#607d8b"));
        // The text is right-aligned so that it ends where the bar ends.
        g.drawText(QPoint(cell.left() + width - 90 - metrics.horizontalAdvance(right),
                          cell.top() + 5 + metrics.ascent()),
                   right);
        // A paused row, failed or not, offers continue; any other unfinished row offers pause.
        g.drawPixmap(ToRect(zones.pause, cell).topLeft(),
                     DownloadImage(info.State == TDownloadInfo::kPaused ? kContinue : kPause));
    } else {
        const QString size = QString::fromStdString(FormatFileSize(info.TotalSize));
        g.setPen(QColor("#607d8b"));
        g.drawText(QPoint(cell.left() + 40, cell.top() + h + 9 + metrics.ascent()), size);
        // With no identity service, or an Unknown answer, no badge is drawn.
        const TDomainStatus status =
            identity_ ? identity_->Check(info.Url) : TDomainStatus::Unknown;
        if (status != TDomainStatus::Unknown) {
            g.drawPixmap(cell.left() + 40 + metrics.horizontalAdvance(size) + 6, cell.top() + h + 9,
                         16, 16, DownloadImage(status == TDomainStatus::Safe ? kSafe : kUnSafe));
        }
        g.setPen(QColor("#1565c0"));
        const QRect file = ToRect(zones.openFile, cell);
        g.drawPixmap(file.topLeft(), DownloadImage(kFile));
        g.drawText(QPoint(file.left() + kImageSize + 2, file.top() + 2 + metrics.ascent()),
                   QStringLiteral("打开"));
        const QRect folder = ToRect(zones.openFolder, cell);
        g.drawPixmap(folder.topLeft(), DownloadImage(kPath));
        g.drawText(QPoint(folder.left() + kImageSize + 2, folder.top() + 1 + metrics.ascent()),
                   QStringLiteral("文件夹"));
    }
    // Every row, whatever its state, gets the remove button.
    g.drawPixmap(ToRect(zones.remove, cell).topLeft(), DownloadImage(kDelete));
}

int TFormDownload::RowAt(const QPoint& point) const {
    const QModelIndex index = StringGrid1->indexAt(point);
    return index.isValid() ? index.row() : -1;
}

// Rebuilds the row's zones exactly as PaintRow does and tests the click in row coordinates; where
// boxes overlap, the first match in this order wins.
void TFormDownload::ClickAt(const QPoint& point) {
    const int row = RowAt(point);
    if (row < 0) return;
    const QRect cell = StringGrid1->visualRect(StringGrid1->model()->index(row, 0));
    const int h = StringGrid1->fontMetrics().boundingRect(QStringLiteral("啊")).height();
    const TZones zones = Zones(rows_[static_cast<size_t>(row)].State, cell.width(), h);
    const int x = point.x() - cell.left();
    const int y = point.y() - cell.top();
    if (zones.openFile.Contains(x, y)) {
        OpenFile(row);
    } else if (zones.openFolder.Contains(x, y)) {
        OpenFolder(row);
    } else if (zones.pause.Contains(x, y)) {
        Toggle(row);
    } else if (zones.remove.Contains(x, y)) {
        Delete(row);
    }
}

// Always returns false, so the list still handles selection and double clicks itself; actions fire
// on release of the left button.
bool TFormDownload::eventFilter(QObject* watched, QEvent* event) {
    if (watched != StringGrid1->viewport()) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->pos();
        const int row = RowAt(at);
        bool over = false;
        if (row >= 0) {
            const QRect cell = StringGrid1->visualRect(StringGrid1->model()->index(row, 0));
            const int h = StringGrid1->fontMetrics().boundingRect(QStringLiteral("啊")).height();
            const TZones z = Zones(rows_[static_cast<size_t>(row)].State, cell.width(), h);
            const int x = at.x() - cell.left();
            const int y = at.y() - cell.top();
            over = z.openFile.Contains(x, y) || z.openFolder.Contains(x, y) ||
                   z.pause.Contains(x, y) || z.remove.Contains(x, y);
        }
        StringGrid1->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ClickAt(static_cast<QMouseEvent*>(event)->pos());
    }
    return false;
}

void TFormDownload::PopupMenu(const QPoint& at) {
    const int row = RowAt(at);
    if (row >= 0) StringGrid1->setCurrentRow(row);
    const bool valid = row >= 0;
    // With no row under the cursor, the state is taken as paused, and the valid checks below then
    // disable every action.
    const uint8_t state = valid ? rows_[static_cast<size_t>(row)].State : TDownloadInfo::kPaused;
    NStartDownload->setText(state == TDownloadInfo::kDownloading ? QStringLiteral("暂停下载")
                                                                 : QStringLiteral("开始下载"));
    NStartDownload->setEnabled(valid && state != TDownloadInfo::kFinished);
    NDeleteDownload->setEnabled(valid);
    NCopyDownloadUrl->setEnabled(valid);
    NOpenDirectory->setEnabled(valid);
    NReDownload->setEnabled(valid && state == TDownloadInfo::kFinished);
    NOpenFile->setEnabled(valid && state == TDownloadInfo::kFinished);
    bsSkinPopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
}

// Any state other than paused or finished counts as running and is stopped; a finished row does
// nothing.
void TFormDownload::Toggle(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    TDownloadInfo& info = rows_[static_cast<size_t>(row)];
    if (info.State == TDownloadInfo::kFinished) return;
    if (info.State != TDownloadInfo::kPaused) {
        queue_.Stop(info.Url);
        NStartDownload->setText(QStringLiteral("开始下载"));
        info.State = TDownloadInfo::kPaused;
    } else {
        queue_.Start(info.Url, info.FileName, 0);
        NStartDownload->setText(QStringLiteral("暂停下载"));
        info.State = TDownloadInfo::kDownloading;
        info.Reason.clear();
        // Resets the throttle so that the first progress update of the restarted download shows at
        // once.
        lastRefresh_.invalidate();  // its first progress shows at once
    }
    StringGrid1->viewport()->update();
}

void TFormDownload::ReDownload(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    TDownloadInfo& info = rows_[static_cast<size_t>(row)];
    // Paused rows are left alone; the menu offers this only for finished rows.
    if (info.State == TDownloadInfo::kPaused) return;
    if (ShowMessageBox(QStringLiteral("重新下载将清除已下载的文件，确定要重新下载吗？"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // The old file is removed before the queue starts again, and a failed removal is ignored.
    if (FileExists(info.FileName)) std::remove(info.FileName.c_str());
    queue_.Start(info.Url, info.FileName, 0);
    NStartDownload->setText(QStringLiteral("暂停下载"));
    info.State = TDownloadInfo::kDownloading;
    info.Position = 0;
    info.Reason.clear();
    lastRefresh_.invalidate();
    StringGrid1->viewport()->update();
}

void TFormDownload::Delete(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    bool deleteFile = false;
    // With the prompt turned off, the row goes but its file stays on disk.
    if (config_.DownloadDeletePrompt) {
        TFormDownloadDeleteConfirm confirm(this);
        if (confirm.exec() != QDialog::Accepted) return;
        deleteFile = confirm.bsSkinCheckRadioBoxDeleteFile->isChecked();
    }
    // The record is copied because erasing it from rows_ below would leave a reference dangling.
    const TDownloadInfo info = rows_[static_cast<size_t>(row)];
    // A running download is stopped before the queue forgets it.
    if (info.State == TDownloadInfo::kDownloading) queue_.Stop(info.Url);
    queue_.Remove(info.Url);
    if (deleteFile && FileExists(info.FileName)) std::remove(info.FileName.c_str());
    // The row and its list item go at the same index, keeping rows_ and the list in step.
    rows_.erase(rows_.begin() + row);
    delete StringGrid1->takeItem(row);
    ShowListOrNote();
}

void TFormDownload::OpenFile(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    OpenUrl(QUrl::fromLocalFile(QString::fromStdString(rows_[static_cast<size_t>(row)].FileName)));
}

void TFormDownload::OpenFolder(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const std::string& path = rows_[static_cast<size_t>(row)].FileName;
    // The folder is the path up to and including its last slash.
    OpenUrl(QUrl::fromLocalFile(QString::fromStdString(path.substr(0, path.rfind('/') + 1))));
}

void TFormDownload::CopyUrl(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // Copies the row's download address to the system clipboard.
    QApplication::clipboard()->setText(QString::fromStdString(rows_[static_cast<size_t>(row)].Url));
}
