/*
 * Builds a fixed-size confirmation dialog with a question, one check box and OK and Cancel
 * buttons. The dialog acts on neither answer itself: OK accepts and Cancel rejects, and whoever
 * runs it reads the check box back through its public member to learn whether the files go too.
 */
#include "downloads/ui/TFormDownloadDeleteConfirm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "common/ui/DialogParts.h"

TFormDownloadDeleteConfirm::TFormDownloadDeleteConfirm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormDownloadDeleteConfirm"));
    setWindowTitle(QStringLiteral("下载文件删除确认"));
    setFixedSize(319, 142);
    bsSkinLabelTitle = new QLabel(QStringLiteral("确定要删除选择的下载任务吗？"), this);
    bsSkinLabelTitle->setObjectName(QStringLiteral("bsSkinLabelTitle"));
    bsSkinCheckRadioBoxDeleteFile = new QCheckBox(QStringLiteral("同时删除下载的文件"), this);
    bsSkinCheckRadioBoxDeleteFile->setObjectName(QStringLiteral("bsSkinCheckRadioBoxDeleteFile"));
    // The helper hands back both buttons and the row layout that holds them; the row goes in last,
    // under the stretch, so the buttons stay at the bottom.
    const TDialogButtons buttons = MakeDialogButtons(this, QStringLiteral("确定"), "bsSkinButtonOK",
                                                     QStringLiteral("取消"), "bsSkinButtonCancel");
    bsSkinButtonOK = buttons.ok;
    bsSkinButtonCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->addWidget(bsSkinLabelTitle);
    layout->addWidget(bsSkinCheckRadioBoxDeleteFile);
    layout->addStretch(1);
    layout->addLayout(buttons.row);
    // OK only closes the dialog as accepted; nothing is deleted here.
    connect(bsSkinButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}
