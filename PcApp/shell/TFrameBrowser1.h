#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>

class TTabStrip;

// The main window's layout: tab strip with logo and window buttons, the address row, the
// tools bar, the favorites bar, the pages and the status bar. Controls keep the names the
// rest of the browser knows them by (also as object names). It holds no logic.
class TFrameBrowser1 : public QFrame {
public:
    explicit TFrameBrowser1(QWidget* parent);
    // The skin's colour for the window and its tab row.
    void SetSkinColor(const QColor& color);

    // Tab row.
    QFrame* bsSkinPanelLogo;
    QLabel* ImageLogo;
    TTabStrip* PageControl1Tabs;  // the tab strip of PageControl1
    QFrame* PanelAdd;
    QToolButton* bsSkinSpeedButtonNewTab;
    QFrame* bsSkinPanelControlBox;
    QToolButton* ButtonSkin;
    QToolButton* ButtonMin;
    QToolButton* ButtonMax;
    QToolButton* ButtonRestore;
    QToolButton* ButtonClose;

    // Address row.
    QFrame* bsSkinPanelTool;
    QToolButton* bsSkinSpeedButtonBack;
    QToolButton* bsSkinSpeedButtonForward;
    QToolButton* bsSkinSpeedButtonRefresh;
    QToolButton* bsSkinSpeedButtonStop;
    QToolButton* bsSkinSpeedButtonHome;
    QFrame* PanelUrl;
    QLabel* ImageUrl;
    QLabel* ImageKernel;
    QLineEdit* EditUrl;
    QLabel* ImageSafe;
    QLabel* ImageFavAdd;
    QFrame* bsSkinPanelSafe;
    QFrame* bsSkinPanelSafe1;
    QLabel* LabelSafeName;
    QFrame* bsSkinPanelSafe2;
    QLabel* LabelSafe;
    QFrame* bsSkinPanelDangerWebsite;
    QFrame* bsSkinPanelOpenUrl;
    QToolButton* bsSkinSpeedButtonOpenUrl;
    QFrame* PanelSearch;
    QToolButton* ImageSearch;
    QLineEdit* EditSearch;
    QToolButton* BitmapButtonSearch;
    QFrame* bsSkinPanelMenu;
    QToolButton* bsSkinSpeedButtonMenu;

    // Tools bar and favorites bar.
    QFrame* bsSkinPanelExtTool;
    QToolButton* SpeedButtonNetBank;
    QToolButton* SpeedButtonWrite;
    QToolButton* SpeedButtonCalc;
    QToolButton* SpeedButtonTranslate;
    QToolButton* SpeedButtonGame;
    QToolButton* SpeedButtonScreenshot;
    QToolButton* SpeedButtonCourier;
    QFrame* bsSkinPanelManageSoftware;
    QToolButton* bsSkinSpeedButtonManageSoftware;
    QFrame* bsSkinPanelFav;
    QToolButton* SpeedButtonFav;
    QFrame* bsSkinToolBarFav;

    // Pages.
    QStackedWidget* PageControl1;

    // Status bar.
    QFrame* bsSkinPanelBottom;
    QLabel* LabelAd;
    QFrame* bsSkinPanelStatus;
    QLabel* LabelStatus;
    QToolButton* bsSkinSpeedButtonDownload;
    QToolButton* bsSkinSpeedButtonSpeed;
    QLabel* LabelScale;
};
