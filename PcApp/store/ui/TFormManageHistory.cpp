/*
 * Shows the history for one time range at a time and lets the user step to the latest, an earlier
 * or a later range, open a row in a new tab, delete one row, or delete everything. Navigate reads
 * the rows on a pool thread through QtConcurrent. While it runs, the arrow buttons are disabled
 * and a loading label is shown. The watcher's finished handler runs on the dialog's thread; it
 * swaps the rows into the model, records the range in shown_ and re-enables the arrows. The first
 * showEvent starts the first load, and the destructor waits for a load still running.
 */
#include "store/ui/TFormManageHistory.h"

#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <ctime>

#include "common/MessageBoxRules.h"
#include "common/ui/DialogParts.h"
#include "common/ui/LightColors.h"
#include "common/ui/MessageBox.h"
#include "store/THistory.h"
#include "store/ui/THistoryListModel.h"

namespace {

// Keeps the range a load asked for together with the rows it found, so the finished handler adopts
// both or neither.
struct TLoaded {
    HistoryRanges::TRange range;
    std::vector<THistoryInfo> rows;
};

}  // namespace

// Only worker_ holds the watcher, so the header needs no more than a forward declaration of this
// struct.
struct TFormManageHistory::TWorker {
    QFutureWatcher<TLoaded> watcher;
};

TFormManageHistory::TFormManageHistory(QWidget* parent, THistory& history, std::string iconFolder)
    : QDialog(parent), history_(history), worker_(std::make_unique<TWorker>()) {
    setObjectName(QStringLiteral("TFormManageHistory"));
    setWindowTitle(QStringLiteral("浏览历史管理"));
    resize(1020, 560);
    // Whole seconds from std::time. Navigate reads it once per load and hands the value to the
    // worker, so a replaced clock decides which range Latest yields.
    Now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    auto* bar = new QToolBar(this);
    auto button = [bar](const QString& caption, const char* name) {
        return AddToolButton(bar, caption, name);
    };
    bsSkinSpeedClear = button(QStringLiteral("全部删除"), "bsSkinSpeedClear");
    bsSkinSpeedButtonDel = button(QStringLiteral("删除"), "bsSkinSpeedButtonDel");
    bar->addSeparator();
    bsSkinSpeedButtonLastest = button(QStringLiteral("最后"), "bsSkinSpeedButtonLastest");
    bsSkinSpeedButtonBack = button(QStringLiteral("向后"), "bsSkinSpeedButtonBack");
    bsSkinSpeedButtonForward = button(QStringLiteral("向前"), "bsSkinSpeedButtonForward");

    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    model_ = new THistoryListModel(std::move(iconFolder), QIcon(blank), this);
    bsSkinListView1 = new QTreeView(this);
    bsSkinListView1->setObjectName(QStringLiteral("bsSkinListView1"));
    bsSkinListView1->setModel(model_);
    bsSkinListView1->setRootIsDecorated(false);
    bsSkinListView1->setUniformRowHeights(true);
    bsSkinListView1->setHeaderHidden(true);
    bsSkinListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    bsSkinListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    bsSkinListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bsSkinListView1->setColumnWidth(THistoryListModel::kTime, 170);
    bsSkinListView1->setColumnWidth(THistoryListModel::kTitle, 520);
    // The label is a child of the list view, not of the layout, so it floats over the rows and
    // Navigate positions it in the view's own coordinates.
    PanelLoading = new QLabel(QStringLiteral("正在读取浏览历史…"), bsSkinListView1);
    PanelLoading->setObjectName(QStringLiteral("PanelLoading"));
    PanelLoading->setStyleSheet(
        QStringLiteral("background: #fffbe6; border: 1px solid #e0c060; padding: 8px 16px;"));
    UseLightColors(PanelLoading);
    PanelLoading->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(bsSkinListView1, 1);

    connect(bsSkinSpeedButtonLastest, &QToolButton::clicked, this,
            [this] { Navigate(TMove::Latest); });
    // As wired here, "向后" steps to TMove::Later and "向前" (the next button) to TMove::Earlier.
    connect(bsSkinSpeedButtonBack, &QToolButton::clicked, this, [this] { Navigate(TMove::Later); });
    connect(bsSkinSpeedButtonForward, &QToolButton::clicked, this,
            [this] { Navigate(TMove::Earlier); });
    connect(bsSkinSpeedButtonDel, &QToolButton::clicked, this, [this] { DeleteClick(); });
    AddWindowKey(this, QKeySequence::Delete, [this] { DeleteClick(); });
    connect(bsSkinSpeedClear, &QToolButton::clicked, this, [this] { ClearClick(); });
    // Nothing happens unless a caller has set OpenInNewTab; the address comes from the model's row
    // at the clicked index.
    connect(bsSkinListView1, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (OpenInNewTab && index.isValid()) OpenInNewTab(model_->Row(index.row()).SiteUrl);
    });
    // The finished signal reaches this lambda on the dialog's thread, so it may touch widgets;
    // result() is ready by then.
    connect(&worker_->watcher, &QFutureWatcher<TLoaded>::finished, this, [this] {
        TLoaded loaded = worker_->watcher.result();
        // A window without history is not moved to: the list stays as it was.
        if (!loaded.rows.empty()) {
            shown_ = loaded.range;
            model_->SetRows(std::move(loaded.rows));
            // The first row becomes current, so the Delete key works at once without a click.
            bsSkinListView1->setCurrentIndex(model_->index(0, 0));
        }
        PanelLoading->hide();
        // The arrows are enabled again whether or not the load brought rows; the loading label is
        // hidden in either case.
        for (QToolButton* b :
             {bsSkinSpeedButtonLastest, bsSkinSpeedButtonBack, bsSkinSpeedButtonForward})
            b->setEnabled(true);
    });
}

TFormManageHistory::~TFormManageHistory() {
    // Blocks until a running read ends, so no read is still under way when the dialog and its
    // watcher are destroyed.
    worker_->watcher.waitForFinished();
}

// True while a future set by Navigate is still running; Navigate uses it to drop clicks during a
// load instead of queuing them.
bool TFormManageHistory::Loading() const {
    return worker_->watcher.isRunning();
}

void TFormManageHistory::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads; later shows keep the range and rows already in the list.
    if (shownOnce_) return;
    shownOnce_ = true;
    Navigate(TMove::Latest);
}

void TFormManageHistory::Navigate(TMove move) {
    if (Loading()) return;
    PanelLoading->adjustSize();
    // Centred across the view's width, 168 pixels below its top edge, after adjustSize has fitted
    // the label to its text.
    PanelLoading->move((bsSkinListView1->width() - PanelLoading->width()) / 2, 168);
    PanelLoading->show();
    PanelLoading->raise();
    for (QToolButton* b :
         {bsSkinSpeedButtonLastest, bsSkinSpeedButtonBack, bsSkinSpeedButtonForward})
        b->setEnabled(false);
    // The task captures only a pointer, the base range, the time and the move by value, and it
    // touches no widget on the pool thread.
    THistory* history = &history_;
    const int64_t now = Now();
    // Before any window was shown the arrows start from the latest one.
    const HistoryRanges::TRange base = shown_.to == 0 ? HistoryRanges::Latest(now) : shown_;
    worker_->watcher.setFuture(QtConcurrent::run([history, base, now, move] {
        // Starts from Latest; Earlier and Later replace it with a range that HistoryRanges builds
        // from the base range and from the visit that THistory finds nearest to base.from or
        // base.to.
        HistoryRanges::TRange range = HistoryRanges::Latest(now);
        if (move == TMove::Earlier)
            range = HistoryRanges::Earlier(base, history->NearestVisit(base.from, true));
        if (move == TMove::Later)
            range = HistoryRanges::Later(base, history->NearestVisit(base.to, false));
        return TLoaded{range, history->GetRange(range.from, range.to)};
    }));
}

void TFormManageHistory::DeleteClick() {
    // With no current row nothing happens. If the store refuses the deletion, a warning appears
    // and the row stays in the list.
    const QModelIndex current = bsSkinListView1->currentIndex();
    if (!current.isValid()) return;
    const int row = current.row();
    if (!history_.DeleteById(model_->Row(row).Id)) {
        ShowMessageBox(QStringLiteral("删除失败！"), MB_OK | MB_ICONWARNING);
        return;
    }
    model_->RemoveRow(row);
    const int count = model_->rowCount();
    // The selection stays at the same position, or moves to the new last row. For example, with 5
    // rows, deleting row 4 leaves 4 and selects min(4, 3) = 3, while deleting row 1 selects the
    // row that was row 2. An emptied list selects nothing.
    if (count > 0) bsSkinListView1->setCurrentIndex(model_->index(std::min(row, count - 1), 0));
}

// Only a "yes" answer empties both the store and the model. shown_ is kept, so the arrows go on
// stepping from the same range.
void TFormManageHistory::ClearClick() {
    if (ShowMessageBox(QStringLiteral("确定要全部删除吗？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    history_.Clear();
    model_->SetRows({});
}
