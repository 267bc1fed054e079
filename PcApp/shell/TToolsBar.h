#pragma once

#include <string>

#include "service/ui/TServicePanel.h"

class QWidget;
class TFormMain;

// The tools bar's buttons and the identity badge: each opens its window (calculator,
// translator, screen capture, the service's panels, the site registration).
class TToolsBar {
public:
    explicit TToolsBar(TFormMain& main);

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

    TFormMain& main_;
    TPanelPages pages_;
    bool translatorOpen_ = false;
};
