#pragma once

#include <QObject>

class QMenu;
class TFormMain;
struct TBrowserTab;

// The zoom commands of the current tab ("页面缩放": 放大 Ctrl++, 缩小 Ctrl+-, 还原 Ctrl+0), the
// zoom label in the status bar, Ctrl+wheel anywhere in the window, and zoom kept per tab across
// loads, engine switches and sleep.
class TZoom : public QObject {
public:
    explicit TZoom(TFormMain& main);
    ~TZoom() override;

    QMenu* Menu() const { return menu_; }
    void ZoomIn();
    void ZoomOut();
    void Restore();
    // Gives the tab's engine view the tab's zoom and shows it (a tab change, a finished load,
    // a new view after a switch or a wake).
    void Apply(TBrowserTab* record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(int direction);

    TFormMain& main_;
    QMenu* menu_;
};
