/*
 * Builds the browser window's fixed widget tree in the constructor, as a column of rows: tab row,
 * address row, tools bar, favorites bar, page stack and status bar. Small helpers give each
 * control an object name, so the style sheet from SetSkinColor can reach it by #name, and install
 * a horizontal row layout on a panel. A few controls inside the tab strip are placed by absolute
 * geometry instead of a layout. Several controls start hidden, for the main window's code to move
 * and show later. No signals are connected here; the frame only creates, names, sizes and
 * arranges.
 */
#include "shell/TFrameBrowser1.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "shell/TShellImages.h"
#include "shell/TTabStrip.h"

namespace {

// Returns the widget it was given, so creating, naming and storing a control fit in one
// expression. The object name is what the #selectors in SetSkinColor match, so a renamed control
// loses its style.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// With no hint, the visible text also becomes the tooltip and accessible name, so buttons labelled
// in words need only one string. Symbol or icon buttons pass a hint.
QToolButton* Button(QWidget* parent, const char* name, const QString& text,
                    const QString& hint = QString()) {
    auto* button = Named(new QToolButton(parent), name);
    button->setText(text);
    button->setToolTip(hint.isEmpty() ? text : hint);
    // Screen readers say the word, not the symbol on the button.
    button->setAccessibleName(hint.isEmpty() ? text : hint);
    // Auto-raise draws the button flat until the pointer is over it.
    button->setAutoRaise(true);
    // Reached with Tab from the keyboard; a click leaves the focus where it was (in the page).
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame* MakePanel(QWidget* parent, const char* name) {
    return Named(new QFrame(parent), name);
}

// Installs the new row as the owner's layout. The margin applies to the left and right only; top
// and bottom stay 0, so a row fills its panel's fixed height. Items are 2 pixels apart unless a
// spacing is given.
QHBoxLayout* Row(QWidget* owner, int margin = 0, int spacing = 2) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(margin, 0, margin, 0);
    row->setSpacing(spacing);
    return row;
}

}  // namespace

TFrameBrowser1::TFrameBrowser1(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameBrowser1"));
    // Called before any child exists; a Qt style sheet set on this frame still reaches children
    // added later, since it cascades to descendants.
    SetSkinColor(QColor(0xFB, 0xFB, 0xFB));

    // No margins or spacing, so the rows sit edge to edge. Their fixed heights add up to
    // 31+34+26+26+22 = 139 pixels, and the page stack gets the rest.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Tab row: logo, tabs with the new-tab button floating behind the last one, window buttons.
    auto* tabRow = MakePanel(this, "bsSkinPanelTabs");
    tabRow->setFixedHeight(31);
    auto* tabLayout = Row(tabRow);
    PageControl1Tabs = Named(new TTabStrip(tabRow), "PageControl1Tabs");
    // The logo sits in the strip's first 56 pixels, before the first tab.
    bsSkinPanelLogo = MakePanel(PageControl1Tabs, "bsSkinPanelLogo");
    bsSkinPanelLogo->setGeometry(0, 0, 56, 31);
    ImageLogo = Named(new QLabel(bsSkinPanelLogo), "ImageLogo");
    ImageLogo->setPixmap(TShellImages::AppIcon().pixmap(22, 22));
    // Centres the 22×22 icon in the 56×31 logo panel: 17+22+17 = 56 across and 5+22+4 = 31 down.
    ImageLogo->setGeometry(17, 5, 22, 22);
    // Outside any layout. TFormMain::PlaceNewTabButton moves it after each strip change: x comes
    // from TabStripLogic, and y is (strip height − 20)/2 + 2. For a 31-pixel strip that is 11/2 +
    // 2 = 7.
    PanelAdd = MakePanel(PageControl1Tabs, "PanelAdd");
    PanelAdd->setFixedSize(20, 20);
    bsSkinSpeedButtonNewTab = Button(PanelAdd, "bsSkinSpeedButtonNewTab", QStringLiteral("+"),
                                     QStringLiteral("打开新的标签页"));
    bsSkinSpeedButtonNewTab->setGeometry(0, 0, 20, 20);
    // The window buttons sit in their own box at the row's right end. TFormMain::UpdateTabWidths
    // adds this box's width to the strip's width, so changing the box changes every tab's width.
    bsSkinPanelControlBox = MakePanel(tabRow, "bsSkinPanelControlBox");
    auto* box = Row(bsSkinPanelControlBox);
    ButtonSkin =
        Button(bsSkinPanelControlBox, "ButtonSkin", QStringLiteral("◐"), QStringLiteral("换肤"));
    ButtonMin =
        Button(bsSkinPanelControlBox, "ButtonMin", QStringLiteral("—"), QStringLiteral("最小化"));
    ButtonMax =
        Button(bsSkinPanelControlBox, "ButtonMax", QStringLiteral("□"), QStringLiteral("最大化"));
    ButtonRestore =
        Button(bsSkinPanelControlBox, "ButtonRestore", QStringLiteral("❐"), QStringLiteral("恢复"));
    ButtonClose =
        Button(bsSkinPanelControlBox, "ButtonClose", QStringLiteral("✕"), QStringLiteral("关闭"));
    for (auto* b : {ButtonSkin, ButtonMin, ButtonMax, ButtonRestore, ButtonClose})
        box->addWidget(b);
    // A hidden widget takes no room in a box layout, so the restore button, added beside maximise,
    // uses no space until it is shown.
    ButtonRestore->hide();
    // Stretch 1 gives the strip all the width the control box does not take.
    tabLayout->addWidget(PageControl1Tabs, 1);
    tabLayout->addWidget(bsSkinPanelControlBox);
    column->addWidget(tabRow);

    // Address row.
    auto* addressRow = MakePanel(this, "bsSkinPanelAddress");
    addressRow->setFixedHeight(34);
    // 4-pixel side margins and 4-pixel gaps between the address row's groups.
    auto* address = Row(addressRow, 4, 4);
    bsSkinPanelTool = MakePanel(addressRow, "bsSkinPanelTool");
    auto* tools = Row(bsSkinPanelTool);
    bsSkinSpeedButtonBack = Button(bsSkinPanelTool, "bsSkinSpeedButtonBack", QStringLiteral("←"),
                                   QStringLiteral("后退"));
    bsSkinSpeedButtonForward = Button(bsSkinPanelTool, "bsSkinSpeedButtonForward",
                                      QStringLiteral("→"), QStringLiteral("前进"));
    bsSkinSpeedButtonRefresh = Button(bsSkinPanelTool, "bsSkinSpeedButtonRefresh",
                                      QStringLiteral("↻"), QStringLiteral("刷新"));
    bsSkinSpeedButtonStop = Button(bsSkinPanelTool, "bsSkinSpeedButtonStop", QStringLiteral("✕"),
                                   QStringLiteral("停止"));
    bsSkinSpeedButtonHome = Button(bsSkinPanelTool, "bsSkinSpeedButtonHome", QStringLiteral("⌂"),
                                   QStringLiteral("访问主页"));
    for (auto* b : {bsSkinSpeedButtonBack, bsSkinSpeedButtonForward, bsSkinSpeedButtonRefresh,
                    bsSkinSpeedButtonStop, bsSkinSpeedButtonHome})
        tools->addWidget(b);
    // Stop starts hidden. PageControl1Change shows Stop when the front tab's Loaded is 0 and
    // Refresh when it is 1.
    bsSkinSpeedButtonStop->hide();
    address->addWidget(bsSkinPanelTool);

    PanelUrl = MakePanel(addressRow, "PanelUrl");
    auto* url = Row(PanelUrl, 4, 4);
    ImageUrl = Named(new QLabel(PanelUrl), "ImageUrl");
    ImageUrl->setPixmap(TShellImages::UrlEarth());
    ImageKernel = Named(new QLabel(PanelUrl), "ImageKernel");
    ImageKernel->setPixmap(TShellImages::Kernel(0));
    ImageKernel->setToolTip(QStringLiteral("Chrome内核"));
    ImageKernel->setCursor(Qt::PointingHandCursor);
    EditUrl = Named(new QLineEdit(PanelUrl), "EditUrl");
    ImageSafe = Named(new QLabel(PanelUrl), "ImageSafe");
    ImageSafe->setPixmap(TShellImages::Safe());
    ImageSafe->setToolTip(QStringLiteral("安全认证"));
    ImageSafe->setCursor(Qt::PointingHandCursor);
    // The site marks (this icon, the safe panel and the danger panel) all start hidden and take no
    // room until shown.
    ImageSafe->hide();
    ImageFavAdd = Named(new QLabel(QStringLiteral("☆"), PanelUrl), "ImageFavAdd");
    ImageFavAdd->setToolTip(QStringLiteral("添加到收藏夹"));
    for (QWidget* w : {static_cast<QWidget*>(ImageUrl), static_cast<QWidget*>(ImageKernel),
                       static_cast<QWidget*>(EditUrl), static_cast<QWidget*>(ImageSafe),
                       static_cast<QWidget*>(ImageFavAdd)})
        url->addWidget(w);
    // EditUrl takes the spare width inside PanelUrl, and PanelUrl (stretch 1 below) takes the
    // row's spare width. PanelSearch stays fixed at 230 pixels, so a wider window lengthens only
    // the address field.
    url->setStretchFactor(EditUrl, 1);
    address->addWidget(PanelUrl, 1);

    bsSkinPanelSafe = MakePanel(addressRow, "bsSkinPanelSafe");
    auto* safe = Row(bsSkinPanelSafe, 0, 0);
    bsSkinPanelSafe1 = MakePanel(bsSkinPanelSafe, "bsSkinPanelSafe1");
    LabelSafeName = Named(new QLabel(bsSkinPanelSafe1), "LabelSafeName");
    // The returned layout is needed only once: creating it installs it on bsSkinPanelSafe1 with
    // 5-pixel side margins.
    Row(bsSkinPanelSafe1, 5)->addWidget(LabelSafeName);
    bsSkinPanelSafe2 = MakePanel(bsSkinPanelSafe, "bsSkinPanelSafe2");
    // A fixed width keeps the icon and its short label from shifting when the name beside them
    // changes.
    bsSkinPanelSafe2->setFixedWidth(54);
    auto* safe2 = Row(bsSkinPanelSafe2, 3);
    auto* safeIcon = new QLabel(bsSkinPanelSafe2);
    safeIcon->setPixmap(TShellImages::Safe());
    LabelSafe = Named(new QLabel(QStringLiteral("安全 "), bsSkinPanelSafe2), "LabelSafe");
    safe2->addWidget(safeIcon);
    safe2->addWidget(LabelSafe);
    safe->addWidget(bsSkinPanelSafe1);
    safe->addWidget(bsSkinPanelSafe2);
    for (QWidget* w : {static_cast<QWidget*>(LabelSafeName), static_cast<QWidget*>(LabelSafe)})
        w->setCursor(Qt::PointingHandCursor);
    bsSkinPanelSafe->hide();
    address->addWidget(bsSkinPanelSafe);

    bsSkinPanelDangerWebsite = MakePanel(addressRow, "bsSkinPanelDangerWebsite");
    auto* danger =
        Named(new QLabel(QStringLiteral("危险网站"), bsSkinPanelDangerWebsite), "LabelDanger");
    Row(bsSkinPanelDangerWebsite, 6)->addWidget(danger);
    bsSkinPanelDangerWebsite->hide();
    address->addWidget(bsSkinPanelDangerWebsite);

    bsSkinPanelOpenUrl = MakePanel(addressRow, "bsSkinPanelOpenUrl");
    bsSkinSpeedButtonOpenUrl = Button(bsSkinPanelOpenUrl, "bsSkinSpeedButtonOpenUrl",
                                      QStringLiteral("➜"), QStringLiteral("打开网址"));
    Row(bsSkinPanelOpenUrl)->addWidget(bsSkinSpeedButtonOpenUrl);
    address->addWidget(bsSkinPanelOpenUrl);

    PanelSearch = MakePanel(addressRow, "PanelSearch");
    PanelSearch->setFixedWidth(230);
    auto* search = Row(PanelSearch, 2);
    // The empty text leaves the hint as the tooltip and accessible name; the button shows only its
    // icon.
    ImageSearch = Button(PanelSearch, "ImageSearch", QString(), QStringLiteral("百度"));
    ImageSearch->setIcon(TShellImages::SearchEngine(3));
    EditSearch = Named(new QLineEdit(PanelSearch), "EditSearch");
    BitmapButtonSearch =
        Button(PanelSearch, "BitmapButtonSearch", QString(), QStringLiteral("搜索"));
    BitmapButtonSearch->setIcon(TShellImages::Search());
    search->addWidget(ImageSearch);
    search->addWidget(EditSearch, 1);
    search->addWidget(BitmapButtonSearch);
    address->addWidget(PanelSearch);

    bsSkinPanelMenu = MakePanel(addressRow, "bsSkinPanelMenu");
    bsSkinSpeedButtonMenu = Button(bsSkinPanelMenu, "bsSkinSpeedButtonMenu", QStringLiteral("≡"),
                                   QStringLiteral("菜单"));
    Row(bsSkinPanelMenu)->addWidget(bsSkinSpeedButtonMenu);
    address->addWidget(bsSkinPanelMenu);
    column->addWidget(addressRow);

    // Tools bar.
    bsSkinPanelExtTool = MakePanel(this, "bsSkinPanelExtTool");
    bsSkinPanelExtTool->setFixedHeight(26);
    auto* ext = Row(bsSkinPanelExtTool, 6, 4);
    SpeedButtonNetBank = Button(bsSkinPanelExtTool, "SpeedButtonNetBank", QStringLiteral("网银"));
    SpeedButtonWrite = Button(bsSkinPanelExtTool, "SpeedButtonWrite", QStringLiteral("手写"));
    SpeedButtonCalc = Button(bsSkinPanelExtTool, "SpeedButtonCalc", QStringLiteral("计算"));
    SpeedButtonTranslate =
        Button(bsSkinPanelExtTool, "SpeedButtonTranslate", QStringLiteral("翻译"));
    SpeedButtonGame = Button(bsSkinPanelExtTool, "SpeedButtonGame", QStringLiteral("游戏"));
    SpeedButtonScreenshot =
        Button(bsSkinPanelExtTool, "SpeedButtonScreenshot", QStringLiteral("截图"));
    SpeedButtonCourier = Button(bsSkinPanelExtTool, "SpeedButtonCourier", QStringLiteral("快递"));
    bsSkinPanelManageSoftware = MakePanel(bsSkinPanelExtTool, "bsSkinPanelManageSoftware");
    bsSkinSpeedButtonManageSoftware = Button(
        bsSkinPanelManageSoftware, "bsSkinSpeedButtonManageSoftware", QStringLiteral("软件市场"));
    Row(bsSkinPanelManageSoftware)->addWidget(bsSkinSpeedButtonManageSoftware);
    bsSkinPanelManageSoftware->hide();
    // The stretch comes first, so the tool buttons and the hidden software panel gather at the
    // right end of the bar.
    ext->addStretch(1);
    for (auto* b : {SpeedButtonNetBank, SpeedButtonWrite, SpeedButtonCalc, SpeedButtonTranslate,
                    SpeedButtonGame, SpeedButtonScreenshot, SpeedButtonCourier})
        ext->addWidget(b);
    ext->addWidget(bsSkinPanelManageSoftware);
    column->addWidget(bsSkinPanelExtTool);

    bsSkinPanelFav = MakePanel(this, "bsSkinPanelFav");
    bsSkinPanelFav->setFixedHeight(26);
    auto* fav = Row(bsSkinPanelFav, 6, 4);
    SpeedButtonFav = Button(bsSkinPanelFav, "SpeedButtonFav", QStringLiteral("收藏"));
    // An empty panel stretched over the rest of the favorites bar; this frame puts nothing in it.
    bsSkinToolBarFav = MakePanel(bsSkinPanelFav, "bsSkinToolBarFav");
    fav->addWidget(SpeedButtonFav);
    fav->addWidget(bsSkinToolBarFav, 1);
    column->addWidget(bsSkinPanelFav);

    PageControl1 = Named(new QStackedWidget(this), "PageControl1");
    // Stretch 1: the page stack takes all the height the fixed-height rows leave.
    column->addWidget(PageControl1, 1);

    bsSkinPanelBottom = MakePanel(this, "bsSkinPanelBottom");
    bsSkinPanelBottom->setFixedHeight(22);
    auto* bottom = Row(bsSkinPanelBottom, 6, 8);
    LabelAd = Named(new QLabel(bsSkinPanelBottom), "LabelAd");
    LabelAd->setCursor(Qt::PointingHandCursor);
    bsSkinPanelStatus = MakePanel(bsSkinPanelBottom, "bsSkinPanelStatus");
    LabelStatus = Named(new QLabel(bsSkinPanelStatus), "LabelStatus");
    Row(bsSkinPanelStatus)->addWidget(LabelStatus);
    bsSkinSpeedButtonDownload =
        Button(bsSkinPanelBottom, "bsSkinSpeedButtonDownload", QStringLiteral("下载"));
    bsSkinSpeedButtonSpeed =
        Button(bsSkinPanelBottom, "bsSkinSpeedButtonSpeed", QStringLiteral("加速"));
    // Starts at 100% as plain text.
    LabelScale = Named(new QLabel(QStringLiteral("100%"), bsSkinPanelBottom), "LabelScale");
    bottom->addWidget(LabelAd);
    // The status panel stretches, pushing the download button, the speed button and the zoom label
    // to the right edge.
    bottom->addWidget(bsSkinPanelStatus, 1);
    bottom->addWidget(bsSkinSpeedButtonDownload);
    bottom->addWidget(bsSkinSpeedButtonSpeed);
    bottom->addWidget(LabelScale);
    column->addWidget(bsSkinPanelBottom);
}

// Replaces the whole style sheet on each call, so the fixed rules are set again along with the new
// colours. The rules match the object names given in the constructor. darker(112) divides the
// brightness by 1.12: each 0xFB channel (251) becomes about 224 for the tab row.
void TFrameBrowser1::SetSkinColor(const QColor& color) {
    // The skin colours the window and, a shade darker, its tab row.
    setStyleSheet(
        QStringLiteral("#FrameBrowser1 { background: %1; }"
                       "#bsSkinPanelTabs { background: %2; }")
            .arg(color.name(), color.darker(112).name()) +
        QStringLiteral(
            "#PanelUrl { background: white; border: 1px solid #b8c4d0; border-radius: 3px; }"
            "#EditUrl, #EditSearch { border: none; background: white; font-size: 13px; }"
            "#PanelSearch { background: white; border: 1px solid #b8c4d0; border-radius: 3px; }"
            "#bsSkinPanelSafe1, #bsSkinPanelSafe2 { background: #E4FDD1; border: 1px solid "
            "#C2D69A; }"
            "#LabelSafeName, #LabelSafe { color: teal; }"
            "#bsSkinPanelDangerWebsite { background: #FEE5E5; border: 1px solid #F7BABA; }"
            "#LabelDanger { color: maroon; }"
            "#bsSkinPanelExtTool, #bsSkinPanelFav { background: #f3f6f9; border-bottom: 1px solid "
            "#dde3ea; }"
            "#bsSkinPanelBottom { background: #eef2f6; border-top: 1px solid #d5dde6; }"
            "#LabelAd { color: #c62828; }"));
}
