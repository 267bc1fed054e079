#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "store/ui/FavoritesLogic.h"

class QAction;
class QMenu;
class QPoint;
class QWidget;
class TFavorites;

// The right-click menu of a favorites bar button (bsSkinPopupMenuFav): cut, copy, delete,
// edit, undo the latest deletion, open in a new tab or window. Cut, delete and edit are for
// the user's own favorites and folders; a folder has no address to copy or open.
class TFavoriteButtonMenu : public QObject {
public:
    struct THooks {
        std::function<FavoritesLogic::TEntry(int tag)> entry;
        std::function<bool(int tag)> own;  // the user's, not the service's
        std::function<void(int tag)> remove;
        std::function<void(int tag)> edit;
        std::function<void(int tag)> open;
        std::function<void(const std::string& url)> openNewWindow;
        std::function<void()> undone;  // a deletion came back
    };

    TFavoriteButtonMenu(QWidget* parent, TFavorites& store, THooks hooks);

    QMenu* Menu() const { return menu_; }
    // Shows the menu of the entry with this tag at a point of the screen, until it closes.
    void Show(int tag, const QPoint& globalPos);

private:
    void Add(const QString& caption, const char* name, std::function<void(int)> act);

    TFavorites& store_;
    THooks hooks_;
    QMenu* menu_;
    QAction* undo_;
    int tag_ = -1;
};
