/*
 * Shows the favorites store's list as a tree and turns the user's edits back into store terms.
 * Fill builds rows from TFavorites::Children, and AddRow makes one row and marks it as a folder or
 * a favorite. The static helpers read that mark and the id kept in the hidden column.
 * TargetFolder, FoldersFor and MoveInto decide where rows may go, Places reads the whole
 * arrangement back in tree order, and dropEvent tells the owner through Dropped once a drag has
 * moved rows.
 */
#include "store/ui/TFavoritesTree.h"

#include <QDropEvent>
#include <QTreeWidgetItemIterator>
#include <unordered_set>

#include "store/ui/FavoritesLogic.h"

TFavoritesTree::TFavoritesTree(QWidget* parent, std::function<QIcon(const std::string&)> iconFor)
    : QTreeWidget(parent), iconFor_(std::move(iconFor)) {
    setObjectName(QStringLiteral("bsSkinListView1"));
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drags only move rows within this tree; which rows accept a drop is set per row in AddRow.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setHeaderLabels({QStringLiteral("标题"), QStringLiteral("网址"), QStringLiteral("ID")});
    setColumnWidth(kTitle, 335);
    setColumnWidth(kUrl, 450);
    // The hidden column still holds each row's store id, which IdOf and Find read.
    setColumnHidden(kId, true);
}

void TFavoritesTree::Fill(const std::vector<TFavInfo>& list) {
    clear();
    const auto children = TFavorites::Children(list);
    // Without recursion, and each folder once: no store can make this deep or endless.
    std::vector<std::pair<QTreeWidgetItem*, std::string>> pending{{nullptr, TFavorites::kTopLevel}};
    std::unordered_set<std::string> seen;
    // pending holds the folders still to fill, starting with the top level, whose rows hang from
    // the tree itself. Taking them last-in-first-out only changes which folder fills first; rows
    // within one folder keep the list's order because each folder's content is added in one loop.
    while (!pending.empty()) {
        const auto [folder, id] = pending.back();
        pending.pop_back();
        const auto content = children.find(id);
        // A folder id met a second time is skipped, so a folder listed twice or a loop of folders
        // is filled once.
        if (content == children.end() || !seen.insert(id).second) continue;
        for (size_t index : content->second) {
            QTreeWidgetItem* row = AddRow(folder, list[index]);
            if (list[index].IsFolder) pending.emplace_back(row, list[index].Id);
        }
    }
}

QTreeWidgetItem* TFavoritesTree::AddRow(QTreeWidgetItem* folder, const TFavInfo& info) {
    const QStringList texts{QString::fromStdString(info.FavName),
                            QString::fromStdString(info.FavUrl), QString::fromStdString(info.Id)};
    auto* row = folder ? new QTreeWidgetItem(folder, texts) : new QTreeWidgetItem(this, texts);
    // The folder mark is kept in the title column's user role; IsFolder reads it back.
    row->setData(kTitle, Qt::UserRole, info.IsFolder);
    if (info.IsFolder) {
        row->setIcon(kTitle, FavoritesLogic::FolderIcon());
        row->setFlags(row->flags() | Qt::ItemIsDropEnabled);
        return row;
    }
    // New items accept drops by default, so a favorite loses that flag and only folders can take a
    // dragged row.
    row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
    if (iconFor_) row->setIcon(kTitle, iconFor_(info.FavUrl));
    // A favorite that the rule for addresses refuses (a script, a local file) stays, unopened;
    // the user sees why and may delete or edit it.
    if (!TFavorites::IsWebAddress(info.FavUrl)) {
        const QString why = QStringLiteral("出于安全考虑，这个收藏不会被打开：它不是网页地址。");
        for (int column : {kTitle, kUrl}) {
            row->setForeground(column, QColor(0xB7, 0x1C, 0x1C));
            row->setToolTip(column, why);
        }
    }
    return row;
}

bool TFavoritesTree::IsFolder(const QTreeWidgetItem* row) {
    return row && row->data(kTitle, Qt::UserRole).toBool();
}

std::string TFavoritesTree::IdOf(const QTreeWidgetItem* row) {
    return row->text(kId).toStdString();
}

std::string TFavoritesTree::FolderIdOf(const QTreeWidgetItem* folder) {
    return folder ? IdOf(folder) : TFavorites::kTopLevel;
}

QTreeWidgetItem* TFavoritesTree::TargetFolder() const {
    QTreeWidgetItem* row = currentItem();
    if (!row) return nullptr;
    return IsFolder(row) ? row : row->parent();
}

QTreeWidgetItem* TFavoritesTree::Find(const std::string& id) const {
    // Walks every row, folders' content included; the first row with that id wins, and null comes
    // back when none has it.
    for (QTreeWidgetItemIterator it(const_cast<TFavoritesTree*>(this)); *it; ++it)
        if (IdOf(*it) == id) return *it;
    return nullptr;
}

namespace {

bool Inside(const QTreeWidgetItem* row, const QTreeWidgetItem* ancestor) {
    // A row counts as inside itself; a null row is inside nothing.
    for (; row; row = row->parent())
        if (row == ancestor) return true;
    return false;
}

}  // namespace

QTreeWidgetItem* TFavoritesTree::FolderOf(const QTreeWidgetItem* row) const {
    return row->parent() ? row->parent() : invisibleRootItem();
}

std::vector<std::pair<QTreeWidgetItem*, int>> TFavoritesTree::FoldersFor(
    const QTreeWidgetItem* row) const {
    std::vector<std::pair<QTreeWidgetItem*, int>> folders;
    for (QTreeWidgetItemIterator it(const_cast<TFavoritesTree*>(this)); *it; ++it) {
        // Skips favorites, the row itself and anything under it. Depth counts the folder and each
        // of its ancestors: a folder inside one top folder gets 2.
        if (!IsFolder(*it) || Inside(*it, row)) continue;
        int depth = 1;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
        folders.emplace_back(*it, depth);
    }
    return folders;
}

bool TFavoritesTree::MoveInto(QTreeWidgetItem* row, QTreeWidgetItem* folder) {
    // Refuses a null row, a target that is the row or lies inside it, and a target that is a
    // favorite; a null folder passes as the top.
    if (!row || Inside(folder, row) || (folder && !IsFolder(folder))) return false;
    // The row's open state is noted and set again after the move, and the target is opened so the
    // moved row shows.
    const bool expanded = row->isExpanded();
    FolderOf(row)->removeChild(row);
    QTreeWidgetItem* into = folder ? folder : invisibleRootItem();
    into->addChild(row);
    into->setExpanded(true);
    row->setExpanded(expanded);
    setCurrentItem(row);
    return true;
}

std::vector<TFavPlace> TFavoritesTree::Places() const {
    std::vector<TFavPlace> places;
    // The iterator walks in tree order: a folder before its content.
    for (QTreeWidgetItemIterator it(const_cast<TFavoritesTree*>(this)); *it; ++it)
        places.push_back({IdOf(*it), FolderIdOf((*it)->parent())});
    return places;
}

void TFavoritesTree::dropEvent(QDropEvent* event) {
    QTreeWidget::dropEvent(event);
    // The base class moves the rows first; Dropped fires only when it accepted the drop, so a
    // refused drop saves nothing.
    if (event->isAccepted() && Dropped) Dropped();
}
