#pragma once

#include <string>
#include <vector>

class QMenu;
class TEngineView;
class TWindowCommands;
class TTabsModel;
class TTabHistory;
class TPageSaver;
struct TContextMenuData;

// The menu a right click on a page opens, in both engines: navigation, edit commands, view
// source and the developer tools for every page, and the commands of a link, an image, a
// selection or an editable field under the click.
class TPageMenu {
public:
    // Command ids; the numbers are those the menu has always used.
    enum TCommand {
        kSeparator = 0,
        kReload = 10,
        kSelectAll = 11,
        kSavePage = 13,
        kCut = 14,
        kCopy = 15,
        kCopyImageUrl = 17,
        kOpenImageInNewTab = 18,
        kInspect = 19,
        kCopyLinkUrl = 21,
        kSaveImage = 16,
        kOpenLinkInNewTab = 22,
        kPaste = 23,
        kSaveLink = 24,
        kBack = 101,
        kForward = 102,
        kViewSource = 132,
    };
    struct TItem {
        int id;
        std::string caption;
        bool enabled;
    };
    struct TPageState {
        bool chromium = true;
        bool canGoBack = false;
        bool canGoForward = false;
    };

    TPageMenu(TWindowCommands& window, TTabsModel& tabs, TTabHistory& tabHistory,
              TPageSaver& pageSaver)
        : window_(window), tabs_(tabs), tabHistory_(tabHistory), pageSaver_(pageSaver) {}

    // The items for what lies under the click, in menu order (separators have id 0).
    static std::vector<TItem> Items(const TContextMenuData& data, const TPageState& page);

    // Shows the menu at the click and runs the chosen command.
    void Show(TEngineView* view, const TContextMenuData& data);
    void Run(TEngineView* view, const TContextMenuData& data, int command);

    // The menu being shown (tests answer it), or nullptr.
    QMenu* Shown() const { return shown_; }

private:
    TWindowCommands& window_;
    TTabsModel& tabs_;
    TTabHistory& tabHistory_;
    TPageSaver& pageSaver_;
    QMenu* shown_ = nullptr;
};
