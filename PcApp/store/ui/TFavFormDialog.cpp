/*
 * Builds the frame that the favorites dialogs share: a vertical layout with the form on top, a
 * stretch, and the button row from MakeDialogButtons at the bottom. Subclasses add fields through
 * AddRow and AddChoice, which parent each field to the dialog, give it its object name and put it
 * under its label. Cancel rejects directly, while OK only calls OkClick, so the subclass alone
 * decides whether the dialog closes.
 */
#include "store/ui/TFavFormDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "common/MessageBoxRules.h"
#include "common/ui/DialogParts.h"
#include "common/ui/MessageBox.h"

TFavFormDialog::TFavFormDialog(QWidget* parent, TFavorites& store, const char* name,
                               const QString& caption)
    : QDialog(parent), store_(store), layout_(new QVBoxLayout(this)), form_(new QFormLayout) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setMinimumWidth(420);
    const TDialogButtons buttons = MakeDialogButtons(this, QStringLiteral("添加"), "bsSkinButtonOK",
                                                     QStringLiteral("取消"), "bsSkinButtonCancel");
    bsSkinButtonOK = buttons.ok;
    bsSkinButtonCancel = buttons.cancel;
    layout_->setContentsMargins(18, 16, 18, 12);
    layout_->addLayout(form_);
    layout_->addStretch(1);
    layout_->addLayout(buttons.row);
    // The lambda calls the pure virtual OkClick only at click time, when the subclass is fully
    // built; the constructor never calls it.
    connect(bsSkinButtonOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* TFavFormDialog::AddRow(const QString& label, const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    form_->addRow(label, edit);
    return edit;
}

QComboBox* TFavFormDialog::AddChoice(const QString& label, const char* name) {
    auto* choice = new QComboBox(this);
    choice->setObjectName(QString::fromLatin1(name));
    form_->addRow(label, choice);
    return choice;
}

bool TFavFormDialog::Filled(QLineEdit* edit, const QString& emptyMessage) {
    // The trimmed text is written back, so the subclass reads the same value that passed the
    // check; text made only of spaces counts as empty.
    edit->setText(edit->text().trimmed());
    if (!edit->text().isEmpty()) return true;
    ShowMessageBox(emptyMessage, MB_OK | MB_ICONINFORMATION);
    edit->setFocus();
    return false;
}
