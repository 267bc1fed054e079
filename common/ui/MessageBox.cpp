/*
 * Shows a modal message box from message-box flags: the low four bits choose a button set, the
 * next four an icon, and MB_DEFBUTTON2 the default button. Each button carries the ID returned
 * when it is clicked, and closing without a click yields the set's cancelling answer. Also wraps
 * the folder chooser.
 */
#include "common/ui/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "common/MessageBoxRules.h"

namespace {

// One button: its caption, the role by which QMessageBox orders it, and the ID returned when it is
// clicked.
struct TButtonSpec {
    const char* text;
    QMessageBox::ButtonRole role;
    int result;
};

QVector<TButtonSpec> ButtonsFor(int buttonSet) {
    switch (buttonSet) {
        case MB_OKCANCEL:
            return {{"确定", QMessageBox::AcceptRole, IDOK},
                    {"取消", QMessageBox::RejectRole, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{"中止", QMessageBox::RejectRole, IDABORT},
                    {"重试", QMessageBox::AcceptRole, IDRETRY},
                    {"忽略", QMessageBox::DestructiveRole, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{"是", QMessageBox::YesRole, IDYES},
                    {"否", QMessageBox::NoRole, IDNO},
                    {"取消", QMessageBox::RejectRole, IDCANCEL}};
        case MB_YESNO:
            return {{"是", QMessageBox::YesRole, IDYES}, {"否", QMessageBox::NoRole, IDNO}};
        case MB_RETRYCANCEL:
            return {{"重试", QMessageBox::AcceptRole, IDRETRY},
                    {"取消", QMessageBox::RejectRole, IDCANCEL}};
        // Any other button set, including 0, shows OK alone.
        default:
            return {{"确定", QMessageBox::AcceptRole, IDOK}};
    }
}

QMessageBox::Icon IconFor(int iconBits) {
    switch (iconBits) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int ShowMessageBox(const QString& text, int flags) {
    const int effective = EffectiveMessageBoxFlags(flags);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Quillmere"));
    box.setText(text);
    // Bits 0xF0 pick the icon and bits 0x0F the button set; an unmatched icon value shows no icon.
    box.setIcon(IconFor(effective & 0xF0));
    const auto buttons = ButtonsFor(effective & 0x0F);
    QVector<QPair<QAbstractButton*, int>> results;
    for (const auto& spec : buttons) {
        results.append({box.addButton(QString::fromUtf8(spec.text), spec.role), spec.result});
    }
    // The second button becomes the default only when the set has two or more; with OK alone the
    // flag is ignored.
    if ((effective & MB_DEFBUTTON2) && results.size() > 1)
        box.setDefaultButton(qobject_cast<QPushButton*>(results[1].first));
    box.exec();
    // Maps the clicked button back to its ID by pointer.
    for (const auto& pair : results)
        if (box.clickedButton() == pair.first) return pair.second;
    // Closed with Esc or the title bar: the cancelling answer of the set.
    return buttons.size() == 1 ? IDOK : (effective & 0x0F) == MB_YESNO ? IDNO : IDCANCEL;
}

QString BrowseForFolder(QWidget* owner, const QString& preselected) {
    QString folder = QFileDialog::getExistingDirectory(owner, QStringLiteral("请选择目录..."),
                                                       preselected, QFileDialog::ShowDirsOnly);
    // Cancelling returns "" unchanged; otherwise "/home/u" becomes "/home/u/".
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    return folder;
}
