/*
 * Exports the store to a bookmark file on the UI thread and imports one on a thread-pool thread.
 * ImportClick asks for a file through ChooseOpenFile, disables both buttons and starts
 * TFavorites::ImportFromFile under a QFutureWatcher. ImportDone runs when the import finishes: it
 * restores the buttons, reports, and calls Imported when rows were added. The file choosers and
 * the Imported and ShowManager callbacks are public members, so an owner can replace or set them
 * after construction.
 */
#include "store/ui/TFormImportExportFav.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"
#include "store/ui/FavoritesLogic.h"

struct TFormImportExportFav::TWorker {
    QFutureWatcher<TFavImportResult> watcher;
};

namespace {

// Both file dialogs offer only .htm and .html files.
const QString kFilter = QStringLiteral("书签文件 (*.htm *.html)");

}  // namespace

TFormImportExportFav::TFormImportExportFav(QWidget* parent, TFavorites& store)
    : QDialog(parent), store_(store), worker_(std::make_unique<TWorker>()) {
    setObjectName(QStringLiteral("TFormImportExportFav"));
    setWindowTitle(QStringLiteral("导入/导出收藏夹"));
    setMinimumWidth(380);
    auto* intro = new QLabel(
        QStringLiteral("收藏夹可以保存为 HTML 书签文件，也可以从其他浏览器导出的书签文件导入。"),
        this);
    intro->setWordWrap(true);
    bsSkinButtonExport = new QPushButton(QStringLiteral("导出至HTML文件"), this);
    bsSkinButtonExport->setObjectName(QStringLiteral("bsSkinButtonExport"));
    bsSkinButtonImport = new QPushButton(QStringLiteral("从HTML文件导入"), this);
    bsSkinButtonImport->setObjectName(QStringLiteral("bsSkinButtonImport"));
    ProgressImport = new QProgressBar(this);
    ProgressImport->setObjectName(QStringLiteral("ProgressImport"));
    ProgressImport->setRange(0, 0);
    ProgressImport->setFormat(QStringLiteral("正在导入…"));
    ProgressImport->setTextVisible(true);
    ProgressImport->hide();
    LabelManageFav = new QLabel(QStringLiteral("<a href=\"manage\">整理收藏夹</a>"), this);
    LabelManageFav->setObjectName(QStringLiteral("LabelManageFav"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bsSkinButtonExport);
    buttons->addWidget(bsSkinButtonImport);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->addWidget(intro);
    layout->addLayout(buttons);
    layout->addWidget(ProgressImport);
    layout->addWidget(LabelManageFav, 0, Qt::AlignRight);

    ChooseOpenFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("从HTML文件导入"), QString(),
                                            kFilter);
    };
    ChooseSaveFile = [this] {
        QFileDialog dialog(this, QStringLiteral("导出至HTML文件"), QString(), kFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("html"));
        // Suggests a file name and adds the html suffix when the user types none.
        dialog.selectFile(QStringLiteral("bookmarks.html"));
        // An empty string stands for a cancelled dialog, and both click handlers return on it.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    connect(bsSkinButtonExport, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(bsSkinButtonImport, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(LabelManageFav, &QLabel::linkActivated, this, [this] {
        // The link may be unset; the window closes either way.
        if (ShowManager) ShowManager();
        close();
    });
    connect(&worker_->watcher, &QFutureWatcher<TFavImportResult>::finished, this,
            [this] { ImportDone(worker_->watcher.result()); });
}

TFormImportExportFav::~TFormImportExportFav() {
    // The store outlives this window, but the work must not outlive the store's owner either.
    worker_->watcher.waitForFinished();
}

bool TFormImportExportFav::Importing() const {
    return worker_->watcher.isRunning();
}

void TFormImportExportFav::ExportClick() {
    const QString file = ChooseSaveFile();
    if (file.isEmpty()) return;
    // Export runs on the UI thread; success closes the window, and failure leaves it open.
    if (!store_.ExportToFile(file.toStdString())) {
        ShowMessageBox(QStringLiteral("收藏夹导出失败！"), MB_OK | MB_ICONWARNING);
        return;
    }
    ShowMessageBox(QStringLiteral("收藏夹导出成功！"), MB_OK | MB_ICONINFORMATION);
    close();
}

void TFormImportExportFav::ImportClick() {
    // A second import cannot start while one runs.
    if (Importing()) return;
    const QString file = ChooseOpenFile();
    if (file.isEmpty()) return;
    bsSkinButtonExport->setEnabled(false);
    bsSkinButtonImport->setEnabled(false);
    ProgressImport->show();
    // The task gets the store's address and its own copy of the path; the destructor waits for the
    // task, so the window never goes away under it.
    TFavorites* store = &store_;
    const std::string path = file.toStdString();
    worker_->watcher.setFuture(
        QtConcurrent::run([store, path] { return store->ImportFromFile(path); }));
}

void TFormImportExportFav::ImportDone(const TFavImportResult& result) {
    ProgressImport->hide();
    bsSkinButtonExport->setEnabled(true);
    bsSkinButtonImport->setEnabled(true);
    const bool success = FavoritesLogic::ImportSucceeded(result);
    // Imported runs only when the import succeeded and added at least one row.
    if (success && result.added > 0 && Imported) Imported();
    ShowMessageBox(FavoritesLogic::ImportReport(result),
                   MB_OK | (success ? MB_ICONINFORMATION : MB_ICONWARNING));
    // After a failure the window stays open for another try.
    if (success) close();
}
