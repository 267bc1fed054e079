#pragma once

#include <QDialog>
#include <functional>
#include <QIcon>
#include <string>

class QMenu;
class QToolButton;
class QTreeWidgetItem;
class TDb;
class TFavorites;
class TFavoritesTree;

// "整理收藏夹": the user's favorites and folders as a tree to add to, edit, delete (undoably,
// for the run), reorder and drag into folders. It writes the store only; the opener rebuilds
// the bar when Changed.
class TFormManageFav : public QDialog {
public:
    // iconFor gives a favorite's small image by its address.
    TFormManageFav(QWidget* parent, TFavorites& store, TDb& db,
                   std::function<QIcon(const std::string&)> iconFor);

    QToolButton* bsSkinSpeedButtonNew;
    QToolButton* bsSkinSpeedButtonNewFolder;
    QToolButton* bsSkinSpeedButtonEdit;
    QToolButton* bsSkinSpeedButtonDown;
    QToolButton* bsSkinSpeedButtonUp;
    QToolButton* bsSkinSpeedButtonMoveTo;  // "移动到": a menu of the folders
    QToolButton* bsSkinSpeedButtonDel;
    QToolButton* bsSkinSpeedButtonUndo;
    QToolButton* bsSkinSpeedButtonImportExport;
    TFavoritesTree* bsSkinListView1;
    bool Changed = false;
    // "导入/导出": shows the import and export window.
    std::function<void()> ShowImportExport;

    // New rows go into the current folder, or beside the current favorite.
    void NewClick();
    void NewFolderClick();
    void EditClick();
    // Also the Delete key. A folder with content goes after a question.
    void DelClick();
    // "撤销删除" and Ctrl+Z: the latest deletion of the run (here or on the bar) comes back.
    void UndoClick();
    // Among the rows of the same folder.
    void MoveClick(int step);
    // The current row into folder (the bar when null), at its end.
    void MoveToClick(QTreeWidgetItem* folder);

private:
    void Select(QTreeWidgetItem* row);
    void FillMoveToMenu(QMenu* menu);
    void SaveOrder();
    void FillList();
    void UpdateUndo();

    TFavorites& store_;
    TDb& db_;
};
