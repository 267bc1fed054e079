#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QDropEvent;
class QMouseEvent;
class QMainWindow;
class TBrowserServices;
class TSkins;
class TTabsModel;
class TWindowCommands;

// The frame of the frameless main window: moving by the empty part of the tab strip and the
// logo, sizing at the 6-pixel borders (through the window manager, so that snapping and several
// screens behave as usual; by hand where no window manager takes it), double-click to maximise,
// files dropped on the window opened in a new tab, and the page given the focus when the window
// comes to the front.
class TWindowFrame : public QObject {
public:
    TWindowFrame(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services,
                 TSkins& skins);
    ~TWindowFrame() override;

    void ToggleMaximized();
    // The width of the window's own frame around the browser while it is not maximised.
    static constexpr int kFrame = 4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MouseMove(QObject* watched, QMouseEvent* event);
    bool MousePress(QObject* watched, QMouseEvent* event);
    bool Drop(QEvent* event);
    // The position in the main window's coordinates, when the press is in the main window.
    bool InWindow(QObject* watched, QPoint global, QPoint& pos) const;
    bool FrameEnabled() const;
    void FitFrame();
    void SetCursor(Qt::CursorShape shape);

    TWindowCommands& window_;
    QMainWindow& main_;  // the window itself
    TTabsModel& tabs_;
    TBrowserServices& services_;
    TSkins& skins_;
    // A move or resize done by hand: the edges (none: a move), where it started.
    bool dragging_ = false;
    Qt::Edges dragEdges_;
    QPoint dragStart_;
    QRect startGeometry_;
    bool cursorSet_ = false;
};
