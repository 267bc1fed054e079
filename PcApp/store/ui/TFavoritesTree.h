#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "store/TFavorites.h"

// The favorites manager's tree: the favorites bar's favorites and folders at the top, each
// folder's content below it, in display order. Rows are dragged between rows and into
// folders; a favorite holds nothing.
class TFavoritesTree : public QTreeWidget {
public:
    enum TColumn { kTitle = 0, kUrl = 1, kId = 2 };

    // iconFor gives a favorite's small image by its address.
    TFavoritesTree(QWidget* parent, std::function<QIcon(const std::string&)> iconFor);

    void Fill(const std::vector<TFavInfo>& list);
    // A row at the end of folder (the top when null).
    QTreeWidgetItem* AddRow(QTreeWidgetItem* folder, const TFavInfo& row);

    static bool IsFolder(const QTreeWidgetItem* row);
    static std::string IdOf(const QTreeWidgetItem* row);
    // The folder of a row's id, kTopLevel for none.
    static std::string FolderIdOf(const QTreeWidgetItem* folder);
    // Where new rows go: the current folder, else the current favorite's folder; null for the
    // top.
    QTreeWidgetItem* TargetFolder() const;
    QTreeWidgetItem* Find(const std::string& id) const;
    // The item holding a row: its folder, or the tree's invisible top.
    QTreeWidgetItem* FolderOf(const QTreeWidgetItem* row) const;
    // The folders a row may move into, in tree order with their depth (1 at the top): not
    // the row itself nor a folder inside it.
    std::vector<std::pair<QTreeWidgetItem*, int>> FoldersFor(const QTreeWidgetItem* row) const;
    // The row at the end of folder (the top when null); false when that would put a folder
    // into itself.
    bool MoveInto(QTreeWidgetItem* row, QTreeWidgetItem* folder);
    // Every row with its folder, a folder before its content: what TFavorites::Arrange takes.
    std::vector<TFavPlace> Places() const;

    // A drag ended with rows in new places.
    std::function<void()> Dropped;

protected:
    void dropEvent(QDropEvent* event) override;

private:
    std::function<QIcon(const std::string&)> iconFor_;
};
