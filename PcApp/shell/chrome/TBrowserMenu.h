#pragma once

class QAction;
class QMenu;
class TBrowserServices;
class TDataWindows;
class TFindInPage;
class TPageEncoding;
class TPagePrinter;
class TPageSaver;
class TSkins;
class TWindowCommands;
class TZoom;

// The browser menu behind the menu button (≡), with the keys of its commands in a column.
class TBrowserMenu {
public:
    // The window's parts whose commands the menu holds.
    struct TParts {
        TPageSaver& saver;
        TPagePrinter& printer;
        TZoom& zoom;
        TPageEncoding& encoding;
        TSkins& skins;
        TFindInPage& find;
        TDataWindows& data;
    };
    // The parts and the window outlive the menu.
    TBrowserMenu(TWindowCommands& window, TBrowserServices& services, const TParts& parts);
    QMenu* Menu() const { return menu_; }
    // The "收藏" submenu, once the favorites exist.
    void AddFavoritesMenu(QMenu* favorites);
    // The commands only the compatibility engine has say so while a Chromium tab is shown.
    void UpdateEngineMenus(int engine);

private:
    TParts parts_;
    QMenu* menu_;
    QAction* favoritesPlace_;
    QAction* saveImage_;
    QAction* printPreview_;
    QAction* pageSetup_;
};
