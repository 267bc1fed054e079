#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDb;
class TFavorites;

// "整理收藏夹": the user's favorites as a list to add to, edit, delete (undoably, for the run)
// and reorder. It writes the store only; the opener rebuilds the bar when Changed.
class TFormManageFav : public QDialog {
public:
    // iconFor gives a favorite's small image by its address.
    TFormManageFav(QWidget* parent, TFavorites& store, TDb& db,
                   std::function<QIcon(const std::string&)> iconFor);

    QToolButton* bsSkinSpeedButtonNew;
    QToolButton* bsSkinSpeedButtonEdit;
    QToolButton* bsSkinSpeedButtonDown;
    QToolButton* bsSkinSpeedButtonUp;
    QToolButton* bsSkinSpeedButtonDel;
    QToolButton* bsSkinSpeedButtonUndo;
    QToolButton* bsSkinSpeedButtonImportExport;
    QTreeWidget* bsSkinListView1;
    bool Changed = false;
    // "导入/导出": shows the import and export window.
    std::function<void()> ShowImportExport;

    void NewClick();
    void EditClick();
    // Also the Delete key.
    void DelClick();
    // "撤销删除" and Ctrl+Z: the latest deletion of the run (here or on the bar) comes back.
    void UndoClick();
    void MoveClick(int step);

private:
    QTreeWidgetItem* AddRow(const std::string& title, const std::string& url,
                            const std::string& id);
    void SaveOrder();
    void FillList();
    void UpdateUndo();

    TFavorites& store_;
    TDb& db_;
    std::function<QIcon(const std::string&)> iconFor_;
};
