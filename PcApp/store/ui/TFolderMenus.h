#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QWidget;
class TFavorites;

// The content of favorites folders as drop-down menus, each filled from the store's list when
// it is first shown: a favorite is an entry that carries its tag (its position in the list), a
// subfolder a submenu filled the same way. Thousands of favorites in folders cost nothing
// until a folder is opened.
class TFolderMenus : public QObject {
public:
    struct THooks {
        std::function<void(int tag)> open;
        std::function<QIcon(const std::string& url)> iconFor;
    };

    TFolderMenus(QObject* parent, TFavorites& store, THooks hooks);

    // A menu of the folder with that id, owned by parent; the bar's button and the "收藏"
    // menu's entry of one folder share it.
    QMenu* MenuFor(const std::string& folderId, QWidget* parent);
    const QIcon& FolderIcon() const { return folderIcon_; }
    // The list's positions changed: every menu fills anew when it is next shown.
    void Refill();
    // The menus' owners deleted them; nothing is kept.
    void Forget();

private:
    QMenu* NewMenu(const std::string& folderId, QWidget* parent);
    void Fill(QMenu* menu);
    static void Empty(QMenu* menu);

    TFavorites& store_;
    THooks hooks_;
    QIcon folderIcon_;
    std::vector<QPointer<QMenu>> menus_;  // the bar's; submenus belong to their menu
};
