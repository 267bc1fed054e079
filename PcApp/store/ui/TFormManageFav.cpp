/*
 * Edits the favorites store through a toolbar and a TFavoritesTree. New, edit, rename and delete
 * go through the store or its dialogs first and, once stored, change the matching tree row
 * directly. Moves by button, menu or drag change the tree first, and SaveOrder then writes the
 * whole arrangement back. FillList reloads the store and rebuilds the tree, which undo and import
 * need because their rows can land anywhere. Changed is set true after every change the user
 * makes.
 */
#include "store/ui/TFormManageFav.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/MessageBoxRules.h"
#include "common/ui/DialogParts.h"
#include "common/ui/MessageBox.h"
#include "store/TDb.h"
#include "store/TFavorites.h"
#include "store/ui/TFavoritesTree.h"
#include "store/ui/TFormFolderName.h"
#include "store/ui/TFormNewFav.h"

TFormManageFav::TFormManageFav(QWidget* parent, TFavorites& store, TDb& db,
                               std::function<QIcon(const std::string&)> iconFor)
    : QDialog(parent), store_(store), db_(db) {
    setObjectName(QStringLiteral("TFormManageFav"));
    setWindowTitle(QStringLiteral("整理收藏夹"));
    resize(820, 480);
    auto* bar = new QToolBar(this);
    auto button = [bar](const QString& caption, const char* name) {
        return AddToolButton(bar, caption, name);
    };
    bsSkinSpeedButtonNew = button(QStringLiteral("新建"), "bsSkinSpeedButtonNew");
    bsSkinSpeedButtonNewFolder = button(QStringLiteral("新建文件夹"), "bsSkinSpeedButtonNewFolder");
    bsSkinSpeedButtonEdit = button(QStringLiteral("编辑"), "bsSkinSpeedButtonEdit");
    bsSkinSpeedButtonDown = button(QStringLiteral("下移"), "bsSkinSpeedButtonDown");
    bsSkinSpeedButtonUp = button(QStringLiteral("上移"), "bsSkinSpeedButtonUp");
    bsSkinSpeedButtonMoveTo = button(QStringLiteral("移动到"), "bsSkinSpeedButtonMoveTo");
    // The menu is rebuilt each time it opens, since the folders it offers depend on the current
    // row.
    auto* moveTo = new QMenu(bsSkinSpeedButtonMoveTo);
    bsSkinSpeedButtonMoveTo->setMenu(moveTo);
    bsSkinSpeedButtonMoveTo->setPopupMode(QToolButton::InstantPopup);
    connect(moveTo, &QMenu::aboutToShow, this, [this, moveTo] { FillMoveToMenu(moveTo); });
    bsSkinSpeedButtonDel = button(QStringLiteral("删除"), "bsSkinSpeedButtonDel");
    bsSkinSpeedButtonUndo = button(QStringLiteral("撤销删除"), "bsSkinSpeedButtonUndo");
    bar->addSeparator();
    bsSkinSpeedButtonImportExport =
        button(QStringLiteral("导入/导出"), "bsSkinSpeedButtonImportExport");

    bsSkinListView1 = new TFavoritesTree(this, std::move(iconFor));
    bsSkinListView1->setToolTip(QStringLiteral("把收藏拖到文件夹上即可移入文件夹"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(bsSkinListView1, 1);

    FillList();
    if (bsSkinListView1->topLevelItemCount() > 0)
        bsSkinListView1->setCurrentItem(bsSkinListView1->topLevelItem(0));
    UpdateUndo();
    AddWindowKey(this, QKeySequence::Delete, [this] { DelClick(); });
    AddWindowKey(this, QKeySequence::Undo, [this] { UndoClick(); });

    connect(bsSkinSpeedButtonNew, &QToolButton::clicked, this, [this] { NewClick(); });
    connect(bsSkinSpeedButtonNewFolder, &QToolButton::clicked, this, [this] { NewFolderClick(); });
    connect(bsSkinSpeedButtonEdit, &QToolButton::clicked, this, [this] { EditClick(); });
    connect(bsSkinListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        // A folder's double click opens or closes it.
        if (!TFavoritesTree::IsFolder(row)) EditClick();
    });
    connect(bsSkinSpeedButtonDel, &QToolButton::clicked, this, [this] { DelClick(); });
    connect(bsSkinSpeedButtonUndo, &QToolButton::clicked, this, [this] { UndoClick(); });
    connect(bsSkinSpeedButtonUp, &QToolButton::clicked, this, [this] { MoveClick(-1); });
    connect(bsSkinSpeedButtonDown, &QToolButton::clicked, this, [this] { MoveClick(1); });
    connect(bsSkinSpeedButtonImportExport, &QToolButton::clicked, this, [this] {
        if (!ShowImportExport) return;
        ShowImportExport();
        // The window is modal and waits for its import: what it added is shown here now.
        FillList();
    });
    // A drag has already moved rows in the tree; the new arrangement is written to the store.
    bsSkinListView1->Dropped = [this] {
        Changed = true;
        SaveOrder();
    };
}

void TFormManageFav::FillList() {
    // Reloads from the database so the tree matches what was stored, including rows added by undo
    // or import.
    store_.Load();
    bsSkinListView1->Fill(store_.FavList);
}

void TFormManageFav::UpdateUndo() {
    const bool can = store_.CanUndoDelete();
    bsSkinSpeedButtonUndo->setEnabled(can);
    bsSkinSpeedButtonUndo->setToolTip(
        can ? QStringLiteral("撤销删除“%1”（Ctrl+Z）")
                  .arg(QString::fromStdString(store_.UndoDeleteTitle()))
            : QString());
}

void TFormManageFav::Select(QTreeWidgetItem* row) {
    if (!row) return;
    bsSkinListView1->setCurrentItem(row);
    // Opens the folders it is in.
    bsSkinListView1->scrollToItem(row);
}

void TFormManageFav::NewClick() {
    QTreeWidgetItem* folder = bsSkinListView1->TargetFolder();
    TFormNewFav dialog(this, store_, db_);
    dialog.ParentId = TFavoritesTree::FolderIdOf(folder);
    if (dialog.exec() != QDialog::Accepted) return;
    Changed = true;
    // The dialog has already stored the favorite; the tree only mirrors it, appending a row at the
    // end of the folder without reloading.
    TFavInfo row;
    row.Id = dialog.FavId;
    row.FavName = dialog.bsSkinEditWebsiteName->text().toStdString();
    row.FavUrl = dialog.bsSkinEditWebsiteUrl->text().toStdString();
    Select(bsSkinListView1->AddRow(folder, row));
}

void TFormManageFav::NewFolderClick() {
    QTreeWidgetItem* folder = bsSkinListView1->TargetFolder();
    TFormFolderName dialog(this, store_, db_);
    dialog.ParentId = TFavoritesTree::FolderIdOf(folder);
    if (dialog.exec() != QDialog::Accepted) return;
    Changed = true;
    TFavInfo row;
    // FolderId holds the new folder's id, read after the store made it.
    row.Id = dialog.FolderId;
    row.FavName = dialog.EditFolderName->text().toStdString();
    row.IsFolder = true;
    Select(bsSkinListView1->AddRow(folder, row));
}

void TFormManageFav::EditClick() {
    QTreeWidgetItem* row = bsSkinListView1->currentItem();
    if (!row) return;
    if (TFavoritesTree::IsFolder(row)) {
        TFormFolderName dialog(this, store_, db_);
        dialog.ForRenaming(TFavoritesTree::IdOf(row), row->text(TFavoritesTree::kTitle));
        if (dialog.exec() != QDialog::Accepted) return;
        Changed = true;
        // Only the title changes in the tree; the dialog already renamed the folder in the store.
        row->setText(TFavoritesTree::kTitle, dialog.EditFolderName->text());
        return;
    }
    TFormNewFav dialog(this, store_, db_);
    dialog.ForEditing(row->text(TFavoritesTree::kTitle), row->text(TFavoritesTree::kUrl));
    dialog.FavId = TFavoritesTree::IdOf(row);
    if (dialog.exec() != QDialog::Accepted) return;
    Changed = true;
    row->setText(TFavoritesTree::kTitle, dialog.bsSkinEditWebsiteName->text());
    row->setText(TFavoritesTree::kUrl, dialog.bsSkinEditWebsiteUrl->text());
}

void TFormManageFav::DelClick() {
    QTreeWidgetItem* row = bsSkinListView1->currentItem();
    if (!row) return;
    // Only a folder with content asks first; an empty folder or a favorite is deleted at once.
    if (TFavoritesTree::IsFolder(row) && row->childCount() > 0) {
        const QString question =
            QStringLiteral("确定要删除文件夹“%1”和其中的全部内容吗？\n删除后可以用“撤销删除”找回。")
                .arg(row->text(TFavoritesTree::kTitle));
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    // The store deletes first; the tree row goes only when that succeeded.
    if (!store_.DeleteById(TFavoritesTree::IdOf(row))) {
        ShowMessageBox(QStringLiteral("删除失败！"), MB_OK | MB_ICONWARNING);
        return;
    }
    Changed = true;
    QTreeWidgetItem* folder = bsSkinListView1->FolderOf(row);
    const int index = folder->indexOfChild(row);
    // Deleting the item also deletes every row under it.
    delete row;
    const int count = folder->childCount();
    // The row that took the deleted one's place is selected, else the new last one: deleting index
    // 2 of three leaves two rows and selects index 1. An emptied folder selects itself; an emptied
    // top selects nothing.
    if (count > 0) {
        Select(folder->child(std::min(index, count - 1)));
    } else if (folder != bsSkinListView1->invisibleRootItem()) {
        Select(folder);
    }
    UpdateUndo();
}

void TFormManageFav::UndoClick() {
    const std::vector<std::string> ids = store_.UndoDelete();
    if (ids.empty()) return;
    Changed = true;
    // Restored rows may belong in several folders, so the whole tree is rebuilt and the first
    // restored id is selected.
    FillList();
    Select(bsSkinListView1->Find(ids.front()));
    UpdateUndo();
}

void TFormManageFav::MoveClick(int step) {
    QTreeWidgetItem* row = bsSkinListView1->currentItem();
    if (!row) return;
    QTreeWidgetItem* folder = bsSkinListView1->FolderOf(row);
    const int index = folder->indexOfChild(row);
    // step is -1 for up and 1 for down; a row never leaves its folder this way, and a move past
    // either end does nothing.
    const int to = index + step;
    if (to < 0 || to >= folder->childCount()) return;
    Changed = true;
    const bool expanded = row->isExpanded();
    // Taking the row out and inserting it again moves its content with it; its open state is noted
    // before and set again after.
    folder->insertChild(to, folder->takeChild(index));
    row->setExpanded(expanded);
    bsSkinListView1->setCurrentItem(row);
    SaveOrder();
}

void TFormManageFav::FillMoveToMenu(QMenu* menu) {
    menu->clear();
    QTreeWidgetItem* row = bsSkinListView1->currentItem();
    if (!row) return;
    // The first entry moves the row to the top level, passed on as a null folder.
    menu->addAction(QStringLiteral("收藏栏"), this, [this] { MoveToClick(nullptr); });
    for (const auto& [folder, depth] : bsSkinListView1->FoldersFor(row)) {
        QTreeWidgetItem* target = folder;
        // Folders are indented four spaces per level: a top-level folder gets four, and one inside
        // it gets eight.
        menu->addAction(QIcon(folder->icon(TFavoritesTree::kTitle)),
                        QString(depth * 4, QLatin1Char(' ')) + folder->text(TFavoritesTree::kTitle),
                        this, [this, target] { MoveToClick(target); });
    }
}

void TFormManageFav::MoveToClick(QTreeWidgetItem* folder) {
    // MoveInto refuses a null current row, a move into the row itself or its own content, and a
    // non-folder target; then nothing is marked or saved.
    if (!bsSkinListView1->MoveInto(bsSkinListView1->currentItem(), folder)) return;
    Changed = true;
    SaveOrder();
}

void TFormManageFav::SaveOrder() {
    // Arrange gets every row with its folder in tree order; when it fails, the tree keeps the new
    // order and only a warning shows.
    if (!store_.Arrange(bsSkinListView1->Places()))
        ShowMessageBox(QStringLiteral("信息保存失败！"), MB_OK | MB_ICONWARNING);
}
