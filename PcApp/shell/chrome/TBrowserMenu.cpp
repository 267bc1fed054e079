/*
 * Builds the popup menu behind the window's menu button and shows it just under the button when
 * that button is clicked. Each entry is a QAction whose callback calls into the window, the shared
 * services or one of the parts handed in, all captured by reference, so they must stay valid while
 * the menu can be shown. The constructor builds the whole menu once. Later calls only adjust it:
 * AddFavoritesMenu slots a submenu in at a separator kept as a marker, and UpdateEngineMenus
 * rewrites the captions of three actions kept as fields.
 */
#include "shell/chrome/TBrowserMenu.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "common/ui/MessageBox.h"
#include "service/ServiceLinks.h"
#include "shell/TBrowserServices.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TWindowCommands.h"
#include "shell/chrome/TDataWindows.h"
#include "shell/chrome/TSkins.h"
#include "shell/page/TDownloadEntry.h"
#include "shell/page/TFindInPage.h"
#include "shell/page/TPageEncoding.h"
#include "shell/page/TPagePrinter.h"
#include "shell/page/TPageSaver.h"
#include "shell/page/TZoom.h"
#include "store/TConfig.h"
#include "tools/ui/TFormAbout.h"
#include "tools/ui/TFormInternetOptions.h"

namespace {

// Modal about dialog: the logo is taken by value from the frame's logo label and the service base
// URL comes from the settings. A link the dialog opens goes to a new tab of this window, and
// capturing the window by reference is bound to this exec.
void ShowAbout(TWindowCommands& window, const TAppSettings& settings) {
    TFormAbout about(&window.Window(), window.Frame()->ImageLogo->pixmap(Qt::ReturnByValue),
                     QString::fromStdString(settings.Value("ServiceBaseUrl")));
    about.OpenUrl = [&window](const QString& url) { window.OpenInNewTab(url.toStdString(), 0); };
    about.exec();
}

// "Internet 选项": the proxy both engines use, kept for the next start. The compatibility
// engine asks for each request; Chromium reads it once, when it starts.
void ShowInternetOptions(QWidget& window, TBrowserServices& services) {
    TConfig* config = services.Config();
    // Without a config there is nowhere to read the current proxy from or store a new one, so the
    // dialog never opens.
    if (!config) return;
    TFormInternetOptions options(&window, TProxySetting::Parse(config->Proxy));
    if (options.exec() != QDialog::Accepted) return;
    const TProxySetting setting = options.Setting();
    // An unchanged setting returns before the engines or the store are touched, and no message is
    // shown.
    if (setting.Stored() == config->Proxy) return;
    // The in-memory value is updated before the store write, so a failed write still leaves the
    // new proxy in force for this run, as the failure message says.
    config->Proxy = setting.Stored();
    // The engines may be absent; the setting is then only kept in the config.
    if (services.Context().engines) services.Context().engines->SetProxy(config->Proxy);
    if (!config->SetValue(TConfig::kProxy, config->Proxy)) {
        ShowMessageBox(QStringLiteral("代理设置没能保存，只在这次运行中有效。"), 0);
        return;
    }
    ShowMessageBox(QStringLiteral("代理设置已保存。兼容模式的网页立即使用新的设置，"
                                  "Chrome内核的网页在重新启动浏览器后使用。"),
                   0);
}

}  // namespace

// The menu is parented to the window, so Qt deletes it together with the window.
TBrowserMenu::TBrowserMenu(TWindowCommands& window, TBrowserServices& services, const TParts& parts)
    : parts_(parts), menu_(new QMenu(&window.Window())) {
    QWidget* owner = &window.Window();
    menu_->setObjectName(QStringLiteral("bsSkinPopupMenuBrowser1"));
    // The keys themselves are the key table's (they work in every window); the menu names them
    // after a tab, which the menu shows as its shortcut column.
    const auto item = [this, owner](const QString& caption, const char* name, const char* keys,
                                    std::function<void()> act) {
        // The text after a tab is shown by QMenu as the shortcut column and binds no key. For
        // example, "新建标签" with "Ctrl+T" becomes "新建标签\tCtrl+T", and a null keys pointer leaves the
        // caption bare.
        QString text = caption;
        if (keys) text += QLatin1Char('\t') + QString::fromLatin1(keys);
        // The owner is the callback's context object, so the callback is dropped if the window
        // goes first.
        QAction* action = menu_->addAction(text, owner, std::move(act));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    item(QStringLiteral("新建标签"), "NPopNewTab", "Ctrl+T",
         [&window, &services] { window.OpenInForegroundTab(services.Answers().startPageUrl); });
    item(QStringLiteral("新建窗口"), "NPopNewWin", "Ctrl+N",
         [&window] { window.NewWindow(std::string()); });
    menu_->addSeparator();
    item(QStringLiteral("保存网页"), "NPopSave", nullptr, [this] { parts_.saver.SaveHtml(); });
    // Left without a caption here; UpdateEngineMenus fills it in, together with the preview and
    // page setup entries.
    saveImage_ = item(QString(), "NPopSaveImage", nullptr, [this] { parts_.saver.SaveImage(); });
    menu_->addSeparator();
    QMenu* print = menu_->addMenu(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("NPopPrintMenu"));
    print->addAction(QStringLiteral("打印"), owner, [this] { parts_.printer.Print(); })
        ->setObjectName(QStringLiteral("NPopPrint"));
    printPreview_ = print->addAction(QString(), owner, [this] { parts_.printer.PrintPreview(); });
    printPreview_->setObjectName(QStringLiteral("NPopPrintPreview"));
    pageSetup_ = print->addAction(QString(), owner, [this] { parts_.printer.PageSetup(); });
    pageSetup_->setObjectName(QStringLiteral("NPopPageSetup"));
    menu_->addSeparator();
    // The favorites submenu comes here once the store is open.
    favoritesPlace_ = menu_->addSeparator();
    // The zoom and encoding submenus belong to their parts; addMenu only shows them here.
    menu_->addMenu(parts_.zoom.Menu());
    menu_->addMenu(parts_.encoding.Menu());
    menu_->addSeparator();
    item(QStringLiteral("换肤"), "NPopSkin", nullptr, [this] { parts_.skins.TogglePanel(); });
    item(QStringLiteral("当前网页查找..."), "NPopFind", "Ctrl+F", [this] { parts_.find.Open(); });
    menu_->addSeparator();
    // With no download service the entry stays in the menu and does nothing.
    item(QStringLiteral("下载管理..."), "NPopDownManage", nullptr, [&services] {
        if (services.Downloads()) services.Downloads()->ShowManager();
    });
    item(QStringLiteral("清除浏览痕迹..."), "NPopDeleteCache", "Ctrl+Shift+Del",
         [this] { parts_.data.OpenClearing(); });
    item(QStringLiteral("浏览历史管理..."), "NPopViewHistory", "Ctrl+H",
         [this] { parts_.data.OpenHistory(); });
    item(QStringLiteral("开发人员工具"), "NPopDevTool", "F12",
         [&window] { window.ToggleDevTools(); });
    menu_->addSeparator();
    item(QStringLiteral("Internet 选项"), "NPopInternetOption", nullptr,
         [owner, &services] { ShowInternetOptions(*owner, services); });
    item(QStringLiteral("选项"), "NPopOption", nullptr, [&window] { window.OpenOptions(); });
    menu_->addSeparator();
    item(QStringLiteral("官网"), "NPopOfficialWebsite", nullptr, [&window, &services] {
        window.OpenInNewTab(ServiceLinks::OfficialWebsite(services.Context().settings), 0);
    });
    item(QStringLiteral("贴吧"), "NPopTieba", nullptr, [&window, &services] {
        window.OpenInNewTab(ServiceLinks::BulletinBoard(services.Context().settings), 0);
    });
    menu_->addSeparator();
    item(QStringLiteral("关于..."), "NPopAbout", nullptr,
         [&window, &services] { ShowAbout(window, services.Context().settings); });

    // Gives the three engine-dependent entries their first captions, in the state with the hint
    // appended.
    UpdateEngineMenus(0);

    QToolButton* button = window.Frame()->bsSkinSpeedButtonMenu;
    QObject::connect(button, &QToolButton::clicked, owner, [this, button] {
        // exec runs the menu's own event loop, with the menu's top-left corner at the button's
        // bottom-left corner.
        menu_->exec(button->mapToGlobal(QPoint(0, button->height())));
    });
}

void TBrowserMenu::AddFavoritesMenu(QMenu* favorites) {
    // insertMenu returns the submenu's action in this menu, and the name is set on that action.
    menu_->insertMenu(favoritesPlace_, favorites)->setObjectName(QStringLiteral("NPopFav"));
}

void TBrowserMenu::UpdateEngineMenus(int engine) {
    // Only engine 1 gets the plain captions; any other value appends the hint. For example, engine
    // 0 gives "打印预览（请切换到IE内核）".
    const QString hint = engine == 1 ? QString() : QStringLiteral("（请切换到IE内核）");
    saveImage_->setText(QStringLiteral("保存网页为图片") + hint);
    printPreview_->setText(QStringLiteral("打印预览") + hint);
    pageSetup_->setText(QStringLiteral("页面设置") + hint);
}
