#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/ui/FavoritesLogic.h"

class QAction;
class QFrame;
class QHBoxLayout;
class QMenu;
class QScrollArea;
class QToolButton;
class TDb;
class TFavorites;
class TButtonDrag;
class TFavoriteButtonMenu;
class TFolderMenus;

// The favorites on the favorites bar and as entries of the "收藏" menu: the service's fixed
// favorites first, then the user's favorites and folders that are on the bar. Every button and
// its menu entry carry the same tag (FavoritesLogic::TEntry); a folder's button and entry drop
// down one menu of its content. Deleting, editing and dragging a favorite update both in
// place; a rebuild makes them anew from the store.
class TFavoritesBar : public QObject {
public:
    struct THooks {
        std::function<void(const std::string& url)> open;           // a click: OpenFavorite
        std::function<void(const std::string& url)> openNewWindow;  // "在新窗口打开"
        // The icon file of a favorite is missing: fetch it (WM_FAVICON_READY follows).
        std::function<void(const std::string& url, const std::string& iconPath)> requestIcon;
    };

    // The buttons go into host; the entries are appended to menu after its own items.
    TFavoritesBar(QFrame* host, QMenu* menu, TFavorites& store, TDb& db, std::string iconFolder,
                  QPixmap defaultIcon, THooks hooks);
    ~TFavoritesBar() override;

    void SetFixedFavorites(const nlohmann::json& fixed);
    // RebuildFavoritesBar: everything anew from the store.
    void Rebuild();
    // An icon for the bar arrived: one rebuild for icons arriving within 3 seconds of each
    // other.
    void IconArrived();

    // The buttons and the menu entries, in the order shown.
    std::vector<QToolButton*> Buttons() const;
    std::vector<QAction*> Entries() const;
    QMenu* ButtonMenu() const;
    // What a folder's button drops down; null for a favorite's.
    static QMenu* FolderMenu(const QToolButton* button);
    QTimer& TimerRefreshFav() { return timerRefreshFav_; }
    // The icon of a favorite's address for other lists (the manager), the default when none.
    QIcon IconFor(const std::string& url) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TItem {
        QToolButton* button;
        QAction* entry;
    };
    void AddFavoriteButton(const FavoritesLogic::TEntry& entry);
    // A favorite's icon, fetched when its file is missing; the default until it comes.
    QIcon IconOf(const std::string& url);
    // Caption fitted to 50 pixels on the button and its menu entry, width, hint title + address.
    static void ShowTitle(const TItem& item, const std::string& title, const std::string& url);
    FavoritesLogic::TEntry EntryOf(int tag) const;
    int UserCount() const;
    void OpenFavorite(int tag);
    void Delete(int tag);
    void Edit(int tag);
    void RenameFolder(int tag);
    // dragged goes just before or after target, on the bar, in the menu and in the store.
    void Move(QToolButton* dragged, QToolButton* target, bool after);
    void SetTag(const TItem& item, int tag);
    void Relayout();
    void UpdateArrows();

    TFavorites& store_;
    TDb& db_;
    std::string iconFolder_;
    QPixmap defaultIcon_;
    THooks hooks_;
    nlohmann::json fixed_ = nlohmann::json::array();

    QMenu* menu_;
    TFavoriteButtonMenu* buttonMenu_;
    QScrollArea* scroll_;
    QWidget* strip_;
    QHBoxLayout* stripLayout_;
    QToolButton* left_;
    QToolButton* right_;
    std::vector<TItem> items_;  // in the order shown: fixed favorites, then the user's
    TFolderMenus* folderMenus_;
    TButtonDrag* drag_;
    QTimer timerRefreshFav_;
};
