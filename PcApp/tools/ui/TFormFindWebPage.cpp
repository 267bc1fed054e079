/*
 * Builds the find dialog: a text field, a match-case box, "上一个" and "下一个" buttons and a red result
 * label. Either button trims the text, refuses an empty search with a message, and otherwise hands
 * a TFindRequest to OnFind, with forward set for "下一个" and cleared for "上一个". The page answers
 * through ShowFound, which blanks the label on a hit and shows "找不到" on a miss. Typing in the
 * field clears the label again, and rejecting the dialog also schedules its deletion.
 */
#include "tools/ui/TFormFindWebPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"

TFormFindWebPage::TFormFindWebPage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormFindWebPage"));
    setWindowTitle(QStringLiteral("查找"));
    bsSkinEditText = new QLineEdit(this);
    bsSkinEditText->setObjectName(QStringLiteral("bsSkinEditText"));
    // The query is capped at 128 characters.
    bsSkinEditText->setMaxLength(128);
    bsSkinEditText->setMinimumWidth(220);
    bsSkinCheckRadioBoxMatchCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    bsSkinCheckRadioBoxMatchCase->setObjectName(QStringLiteral("bsSkinCheckRadioBoxMatchCase"));
    bsSkinButtonPrevious = new QPushButton(QStringLiteral("上一个"), this);
    bsSkinButtonPrevious->setObjectName(QStringLiteral("bsSkinButtonPrevious"));
    // With autoDefault off, focusing "上一个" does not take Enter away from "下一个".
    bsSkinButtonPrevious->setAutoDefault(false);
    bsSkinButtonNext = new QPushButton(QStringLiteral("下一个"), this);
    bsSkinButtonNext->setObjectName(QStringLiteral("bsSkinButtonNext"));
    bsSkinButtonNext->setDefault(true);
    LabelResult = new QLabel(this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    LabelResult->setStyleSheet(QStringLiteral("color: #c0392b;"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("查找："), this), 0, 0);
    grid->addWidget(bsSkinEditText, 0, 1, 1, 2);
    grid->addWidget(bsSkinCheckRadioBoxMatchCase, 1, 1);
    grid->addWidget(LabelResult, 1, 2);
    grid->addWidget(bsSkinButtonPrevious, 0, 3);
    grid->addWidget(bsSkinButtonNext, 1, 3);
    // The size comes from the layout's hint and is then fixed, so the dialog cannot be resized.
    setFixedSize(sizeHint());
    connect(bsSkinButtonNext, &QPushButton::clicked, this, [this] { Search(true); });
    connect(bsSkinButtonPrevious, &QPushButton::clicked, this, [this] { Search(false); });
    // textEdited fires only on the user's edits, not on setText, so the trimming in Search leaves
    // a shown result in place.
    connect(bsSkinEditText, &QLineEdit::textEdited, LabelResult, &QLabel::clear);
}

void TFormFindWebPage::Search(bool forward) {
    // The trimmed text is written back, so a query of only spaces becomes empty and is refused
    // below.
    bsSkinEditText->setText(bsSkinEditText->text().trimmed());
    if (bsSkinEditText->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入查找的内容！"), MB_OK | MB_ICONINFORMATION);
        bsSkinEditText->setFocus();
        return;
    }
    // With no OnFind set, a valid search does nothing.
    if (OnFind)
        OnFind({bsSkinEditText->text().toStdString(), bsSkinCheckRadioBoxMatchCase->isChecked(),
                forward});
}

void TFormFindWebPage::ShowFound(bool found) {
    LabelResult->setText(found ? QString() : QStringLiteral("找不到"));
}

void TFormFindWebPage::reject() {
    QDialog::reject();
    // The object is destroyed once control returns to the event loop, so a closed dialog is not
    // shown again.
    deleteLater();
}
