#pragma once

#include <string>

#include "service/ui/TServicePanel.h"

class QWidget;
class TBrowserServices;
class TPageDialogs;
class TTabsModel;
class TWindowCommands;

// The tools bar's buttons and the identity badge: each opens its window (calculator,
// translator, screen capture, the service's panels, the site registration).
class TToolsBar {
public:
    // The panels' pages ask their questions through the window's page dialogs.
    TToolsBar(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services,
              TPageDialogs& pageDialogs);

    void OpenCalculator();
    void OpenTranslator();
    void OpenCapture();
    void OpenPanel(int which);  // 0 courier, 1 net bank, 2 software market
    void OpenRegistration();

    enum TPanel { kCourier = 0, kNetBank = 1, kSoftware = 2 };

private:
    // Under the tools bar, its right edge at the button's.
    void PlaceUnder(QWidget* window, QWidget* button) const;
    QWidget* CreatePanelPage(QWidget* parent, const std::string& url,
                             TPanelPages::TDialogHandler onDialog);

    TWindowCommands& window_;
    TTabsModel& tabs_;
    TBrowserServices& services_;
    TPageDialogs& pageDialogs_;
    TPanelPages pages_;
    bool translatorOpen_ = false;
};
