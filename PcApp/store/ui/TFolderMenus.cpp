/*
 * Builds favorites-folder menus that fill themselves from the store's list just before they show.
 * NewMenu tags a menu with its folder id and hooks aboutToShow to Fill. Fill marks the menu
 * filled, lists the folder's entries and makes a new, unfilled submenu for each subfolder. Only
 * menus made through MenuFor are kept, so Refill can empty them and let the next show rebuild
 * everything below.
 */
#include "store/ui/TFolderMenus.h"

#include <QMenu>

#include "common/ui/ScrollingMenu.h"
#include "store/TFavorites.h"
#include "store/ui/FavoritesLogic.h"

namespace {

const char* const kFolderId = "folderId";
const char* const kFilled = "filled";
// Menus are wide enough for a readable title, not for a whole address.
constexpr int kCaptionWidth = 320;

}  // namespace

TFolderMenus::TFolderMenus(QObject* parent, TFavorites& store, THooks hooks)
    : QObject(parent),
      store_(store),
      hooks_(std::move(hooks)),
      folderIcon_(FavoritesLogic::FolderIcon()) {}

QMenu* TFolderMenus::MenuFor(const std::string& folderId, QWidget* parent) {
    QMenu* menu = NewMenu(folderId, parent);
    // Kept as a guarded pointer, so Refill skips a menu that its owner has deleted.
    menus_.emplace_back(menu);
    return menu;
}

QMenu* TFolderMenus::NewMenu(const std::string& folderId, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setProperty(kFolderId, QString::fromStdString(folderId));
    menu->setToolTipsVisible(true);
    MakeScrolling(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { Fill(menu); });
    return menu;
}

void TFolderMenus::Refill() {
    for (const QPointer<QMenu>& menu : menus_)
        if (menu) Empty(menu);
}

void TFolderMenus::Forget() {
    menus_.clear();
}

void TFolderMenus::Empty(QMenu* menu) {
    menu->clear();
    // Submenus were made by the last fill and are made again by the next.
    for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    // With the mark reset, the next aboutToShow builds the entries again from the store.
    menu->setProperty(kFilled, false);
}

void TFolderMenus::Fill(QMenu* menu) {
    // A menu shown again keeps its entries until Refill resets this mark.
    if (menu->property(kFilled).toBool()) return;
    menu->setProperty(kFilled, true);
    const std::string folderId = menu->property(kFolderId).toString().toStdString();
    const auto children = TFavorites::Children(store_.FavList);
    const auto content = children.find(folderId);
    const QFontMetrics metrics(menu->font());
    auto caption = [&metrics](const std::string& title) {
        return FavoritesLogic::FittedCaption(title, metrics, kCaptionWidth);
    };
    // A folder with no entries, or an id the list does not know, shows one disabled placeholder.
    if (content == children.end() || content->second.empty()) {
        menu->addAction(QStringLiteral("（空）"))->setEnabled(false);
        return;
    }
    for (size_t index : content->second) {
        const TFavInfo& favorite = store_.FavList[index];
        // The tag is the entry's position in store_.FavList, so it holds only until the list's
        // order changes and Refill is called.
        const int tag = static_cast<int>(index);
        if (favorite.IsFolder) {
            QMenu* sub = NewMenu(favorite.Id, menu);
            sub->setTitle(caption(favorite.FavName));
            sub->setIcon(folderIcon_);
            menu->addMenu(sub)->setProperty("tag", tag);
            continue;
        }
        QAction* entry = menu->addAction(hooks_.iconFor ? hooks_.iconFor(favorite.FavUrl) : QIcon(),
                                         caption(favorite.FavName));
        entry->setProperty("tag", tag);
        entry->setToolTip(QString::fromStdString(favorite.FavName + "\n" + favorite.FavUrl));
        connect(entry, &QAction::triggered, this, [this, tag] {
            if (hooks_.open) hooks_.open(tag);
        });
    }
}
