#pragma once

class QMenu;
class TWindowCommands;
class TTabsModel;
struct TBrowserTab;

// The zoom commands of the current tab ("页面缩放": 放大 Ctrl++, 缩小 Ctrl+-, 还原 Ctrl+0), the
// zoom label in the status bar, and zoom kept per tab across loads, engine switches and sleep.
class TZoom {
public:
    TZoom(TWindowCommands& window, TTabsModel& tabs);

    QMenu* Menu() const { return menu_; }
    void ZoomIn();
    void ZoomOut();
    void Restore();
    // One step in (+1) or out (-1), as Ctrl+wheel does.
    void Step(int direction);
    // Gives the tab's engine view the tab's zoom and shows it (a tab change, a finished load,
    // a new view after a switch or a wake).
    void Apply(TBrowserTab* record);

private:
    TWindowCommands& window_;
    TTabsModel& tabs_;
    QMenu* menu_;
};
