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
    // The commands only the compatibility engine has say so while a Chromium tab is shown.
    void UpdateEngineMenus(int engine);

private:
    QMenu* menu_;
    QAction* favoritesPlace_;
    QAction* saveImage_;
    QAction* printPreview_;
    QAction* pageSetup_;
};
