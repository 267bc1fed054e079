#pragma once

#include <QObject>
#include <QPointer>

class QFrame;
class TWindowCommands;
class TTabsModel;
class TBrowserServices;

// Why this engine: the engine icon's tool tip, and on a right click a small panel that says
// why the current tab is in its engine, with one button to switch and one to forget the site's
// stored choice. (A left click on the icon switches at once, as always.)
class TEnginePanel : public QObject {
public:
    TEnginePanel(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services);

    // The tool tip follows the current tab (its engine or address changed).
    void Update();
    void Open();
    QFrame* Panel() const { return panel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string Reason() const;

    TWindowCommands& window_;
    TTabsModel& tabs_;
    TBrowserServices& services_;
    QPointer<QFrame> panel_;
};
