/*
 * One dialog either makes a folder or renames one. An empty FolderId means a new folder under
 * ParentId, and ForRenaming fills FolderId to switch to renaming.
 */
#include "store/ui/TFormFolderName.h"

#include <QLineEdit>
#include <QPushButton>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"
#include "store/TDb.h"

TFormFolderName::TFormFolderName(QWidget* parent, TFavorites& store, TDb& db)
    : TFavFormDialog(parent, store, "TFormFolderName", QStringLiteral("新建文件夹")), db_(db) {
    EditFolderName = AddRow(QStringLiteral("文件夹名称："), "EditFolderName");
    EditFolderName->setText(QStringLiteral("新建文件夹"));
    EditFolderName->selectAll();
    EditFolderName->setFocus();
}

void TFormFolderName::ForRenaming(const std::string& folderId, const QString& name) {
    setWindowTitle(QStringLiteral("重命名文件夹"));
    FolderId = folderId;
    EditFolderName->setText(name);
    EditFolderName->selectAll();
    bsSkinButtonOK->setText(QStringLiteral("确定"));
}

void TFormFolderName::OkClick() {
    if (!Filled(EditFolderName, QStringLiteral("请输入文件夹名称！"))) return;
    const std::string name = EditFolderName->text().toStdString();
    const bool renaming = !FolderId.empty();
    const bool stored = renaming ? store_.Rename(FolderId, name) : store_.AddFolder(name, ParentId);
    if (stored) {
        // A new folder's id is read from the database's last inserted row, so nothing may insert
        // between AddFolder and this line; the caller reads it from FolderId.
        if (!renaming) FolderId = std::to_string(db_.LastInsertId());
        accept();
        return;
    }
    // On failure the dialog stays open with the typed name.
    ShowMessageBox(renaming ? QStringLiteral("重命名文件夹失败！") : QStringLiteral("新建文件夹失败！"),
                   MB_OK | MB_ICONWARNING);
}
