/*
 * Builds the fixed-size dialog: a read-only address, an editable file name with the size label
 * beside it, and a read-only save folder that only the browse button changes. The caller fills the
 * fields before exec and reads ResultPath after an accepted run. Download checks the trimmed name
 * and folder, turns them into a free path in that folder and accepts; Cancel rejects and leaves
 * the result path empty. Ctrl+C and Ctrl+A are handled on key release for whichever line edit has
 * the focus.
 */
#include "downloads/ui/TFormDownloadSave.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ui/MessageBox.h"
#include "common/ui/ScreenUtils.h"
#include "downloads/DownloadNames.h"

TFormDownloadSave::TFormDownloadSave(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormDownloadSave"));
    setWindowTitle(QStringLiteral("新建下载任务"));
    setFixedSize(452, 164);
    bsSkinEditUrl = new QLineEdit(this);
    bsSkinEditUrl->setObjectName(QStringLiteral("bsSkinEditUrl"));
    // Read-only, so the address can be selected and copied but not changed.
    bsSkinEditUrl->setReadOnly(true);
    bsSkinEditFileName = new QLineEdit(this);
    bsSkinEditFileName->setObjectName(QStringLiteral("bsSkinEditFileName"));
    bsSkinLabelFileSize = new QLabel(this);
    bsSkinLabelFileSize->setObjectName(QStringLiteral("bsSkinLabelFileSize"));
    bsSkinLabelFileSize->setStyleSheet(QStringLiteral("color: #607d8b;"));
    bsSkinEditSavePath = new QLineEdit(this);
    bsSkinEditSavePath->setObjectName(QStringLiteral("bsSkinEditSavePath"));
    // Typing cannot change the folder; the browse button replaces it only when a folder was
    // actually picked, so an empty result from BrowseForFolder keeps the old text.
    bsSkinEditSavePath->setReadOnly(true);
    bsSkinButtonSavePath = new QPushButton(QStringLiteral("浏览"), this);
    bsSkinButtonSavePath->setObjectName(QStringLiteral("bsSkinButtonSavePath"));
    // Browse and Cancel never become the default button on focus, so Enter always goes to
    // Download, the one default.
    bsSkinButtonSavePath->setAutoDefault(false);
    bsSkinButtonDownload = new QPushButton(QStringLiteral("下载"), this);
    bsSkinButtonDownload->setObjectName(QStringLiteral("bsSkinButtonDownload"));
    bsSkinButtonDownload->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));
    bsSkinButtonCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("网址："), this), 0, 0);
    // The address spans columns 1 and 2; the save path takes column 1 and the browse button column
    // 2 of the same grid.
    grid->addWidget(bsSkinEditUrl, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("文件名："), this), 1, 0);
    // The size sits right of the name, its right edge under the address's.
    auto* name = new QHBoxLayout;
    name->setSpacing(6);
    name->addWidget(bsSkinEditFileName, 1);
    name->addWidget(bsSkinLabelFileSize);
    grid->addLayout(name, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("下载到："), this), 2, 0);
    grid->addWidget(bsSkinEditSavePath, 2, 1);
    grid->addWidget(bsSkinButtonSavePath, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bsSkinButtonDownload);
    buttons->addWidget(bsSkinButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(bsSkinButtonDownload, &QPushButton::clicked, this, [this] { DownloadClick(); });
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bsSkinButtonSavePath, &QPushButton::clicked, this, [this] {
        const QString folder = BrowseForFolder(this, bsSkinEditSavePath->text());
        if (!folder.isEmpty()) bsSkinEditSavePath->setText(folder);
    });
    CenterOnScreen(this);
}

void TFormDownloadSave::DownloadClick() {
    // The trimmed name is written back, so "  a.zip " shows as "a.zip"; a name of spaces only
    // becomes empty and is refused.
    const QString name = bsSkinEditFileName->text().trimmed();
    bsSkinEditFileName->setText(name);
    if (name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入文件名！"), 0);
        bsSkinEditFileName->setFocus();
        return;
    }
    // The folder is trimmed only for the check and the path; the edit keeps its text.
    const QString folder = bsSkinEditSavePath->text().trimmed();
    if (folder.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择下载地址！"), 0);
        bsSkinEditSavePath->setFocus();
        return;
    }
    // The name was typed or offered by a page: it stays a plain name inside the folder.
    resultPath_ = FreePathIn(folder.toStdString(), name.toStdString());
    accept();
}

// Ctrl+C copies the whole text of the focused edit, not just its selection, and works on the
// read-only address too; the event still reaches the base class afterwards.
void TFormDownloadSave::keyReleaseEvent(QKeyEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(focusWidget());
    if (edit && event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_C) QApplication::clipboard()->setText(edit->text());
        if (event->key() == Qt::Key_A) edit->selectAll();
    }
    QDialog::keyReleaseEvent(event);
}
