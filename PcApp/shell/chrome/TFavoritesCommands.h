#pragma once

#include <QPointer>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class QAction;
class QMenu;
class TFavorites;
class TFavoritesBar;
class TFormImportExportFav;
class TBrowserServices;
class TTabsModel;
class TWindowCommands;
class TMessageTarget;

// The favorites commands of the main window: the "收藏" menu (add, manage, import and export,
// show or hide the bar, then the favorites), the star beside the address and the "收藏"
// button, and the bar itself.
class TFavoritesCommands {
public:
    // The store is the services' favorites, open by then; self is the window's message target.
    TFavoritesCommands(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services,
                       TMessageTarget& self);
    ~TFavoritesCommands();

    TFavoritesBar& Bar() const { return *bar_; }
    QMenu* Menu() const { return menu_; }

    void SetFixedFavorites(const nlohmann::json& fixed);
    // WM_REFRESH_FAV_BAR.
    void Rebuild();
    // "添加到收藏夹": the active tab's caption and the address field's text.
    void AddCurrentPage();
    // "整理收藏夹", once at a time; WM_SHOW_FAV_MANAGER.
    void ShowManager();
    // "导入/导出": from the browser's menu a window of its own; from the manager (fromMain
    // false) a dialog over it, since the manager is modal.
    void ShowImportExport(bool fromMain);
    void ToggleBar();
    // A favorite clicked: in the current tab when it is blank and idle, else in a new tab.
    void OpenFavorite(const std::string& url);
    // The address a stored favorite opens as, or "" after telling the user it will not open.
    static std::string Openable(const std::string& stored);
    // The star beside the address says whether the page shown is a favorite.
    void UpdateStar(const std::string& address);

    TFormImportExportFav* ImportExportWindow() const;
    // WM_FAVICON_READY for the bar.
    void IconArrived();

private:
    QAction* AddCommand(const QString& caption, const char* name, const char* keys);

    TWindowCommands& window_;
    TTabsModel& tabs_;
    TBrowserServices& services_;
    TFavorites& store_;
    TMessageTarget& self_;
    QMenu* menu_;
    std::unique_ptr<TFavoritesBar> bar_;
    bool managerOpen_ = false;
    QPointer<TFormImportExportFav> importExport_;
};
