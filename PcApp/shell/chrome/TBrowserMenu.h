#pragma once

class QAction;
class QMenu;
class TFormMain;

// The browser menu behind the menu button (≡), with the keys of its commands in a column.
class TBrowserMenu {
public:
    explicit TBrowserMenu(TFormMain& main);
    QMenu* Menu() const { return menu_; }
    // The "收藏" submenu, once the favorites exist.
    void AddFavoritesMenu(QMenu* favorites);

private:
    QMenu* menu_;
    QAction* favoritesPlace_;
};
