#include "shell/chrome/TBrowserMenu.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "common/ui/MessageBox.h"
#include "service/ServiceLinks.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/TDataWindows.h"
#include "shell/chrome/TSkins.h"
#include "shell/page/TDownloadEntry.h"
#include "shell/page/TFindInPage.h"
#include "shell/page/TPageEncoding.h"
#include "shell/page/TPagePrinter.h"
#include "shell/page/TPageSaver.h"
#include "shell/page/TZoom.h"
#include "store/TConfig.h"
#include "tools/ui/ProxyApply.h"
#include "tools/ui/TFormAbout.h"
#include "tools/ui/TFormInternetOptions.h"

namespace {

void ShowAbout(TFormMain& main) {
    TFormAbout about(&main, main.Frame()->ImageLogo->pixmap(Qt::ReturnByValue),
                     QString::fromStdString(main.Settings().Value("ServiceBaseUrl")));
    about.OpenUrl = [&main](const QString& url) { main.OpenInNewTab(url.toStdString(), 0); };
    about.exec();
}

// "Internet 选项": the proxy both engines use, kept for the next start. The compatibility
// engine asks for each request; Chromium reads it once, when it starts.
void ShowInternetOptions(TFormMain& main) {
    TConfig* config = main.Config();
    if (!config) return;
    TFormInternetOptions options(&main, TProxySetting::Parse(config->Proxy));
    if (options.exec() != QDialog::Accepted) return;
    const TProxySetting setting = options.Setting();
    if (setting.Stored() == config->Proxy) return;
    config->Proxy = setting.Stored();
    ApplyProxy(setting);
    if (!config->SetValue(TConfig::kProxy, config->Proxy)) {
        ShowMessageBox(QStringLiteral("代理设置没能保存，只在这次运行中有效。"), 0);
        return;
    }
    ShowMessageBox(QStringLiteral("代理设置已保存。兼容模式的网页立即使用新的设置，"
                                  "Chrome内核的网页在重新启动浏览器后使用。"),
                   0);
}

}  // namespace

TBrowserMenu::TBrowserMenu(TFormMain& main) : menu_(new QMenu(&main)) {
    menu_->setObjectName(QStringLiteral("bsSkinPopupMenuBrowser1"));
    // The keys themselves are the key table's (they work in every window); the menu names them
    // after a tab, which the menu shows as its shortcut column.
    const auto item = [this, &main](const QString& caption, const char* name, const char* keys,
                                    std::function<void()> act) {
        QString text = caption;
        if (keys) text += QLatin1Char('\t') + QString::fromLatin1(keys);
        QAction* action = menu_->addAction(text, &main, std::move(act));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    item(QStringLiteral("新建标签"), "NPopNewTab", "Ctrl+T",
         [&main] { main.OpenInForegroundTab(main.StartPageUrl()); });
    item(QStringLiteral("新建窗口"), "NPopNewWin", "Ctrl+N", [&main] { main.NewWindow(); });
    menu_->addSeparator();
    item(QStringLiteral("保存网页"), "NPopSave", nullptr,
         [&main] { main.PageSaver()->SaveHtml(); });
    saveImage_ =
        item(QString(), "NPopSaveImage", nullptr, [&main] { main.PageSaver()->SaveImage(); });
    menu_->addSeparator();
    QMenu* print = menu_->addMenu(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("NPopPrintMenu"));
    print->addAction(QStringLiteral("打印"), &main, [&main] { main.PagePrinter()->Print(); })
        ->setObjectName(QStringLiteral("NPopPrint"));
    printPreview_ =
        print->addAction(QString(), &main, [&main] { main.PagePrinter()->PrintPreview(); });
    printPreview_->setObjectName(QStringLiteral("NPopPrintPreview"));
    pageSetup_ = print->addAction(QString(), &main, [&main] { main.PagePrinter()->PageSetup(); });
    pageSetup_->setObjectName(QStringLiteral("NPopPageSetup"));
    menu_->addSeparator();
    // The favorites submenu comes here once the store is open.
    favoritesPlace_ = menu_->addSeparator();
    menu_->addMenu(main.Zoom()->Menu());
    menu_->addMenu(main.PageEncoding()->Menu());
    menu_->addSeparator();
    item(QStringLiteral("换肤"), "NPopSkin", nullptr, [&main] { main.Skins()->TogglePanel(); });
    item(QStringLiteral("当前网页查找..."), "NPopFind", "Ctrl+F",
         [&main] { main.FindInPage()->Open(); });
    menu_->addSeparator();
    item(QStringLiteral("下载管理..."), "NPopDownManage", nullptr, [&main] {
        if (main.Downloads()) main.Downloads()->ShowManager();
    });
    item(QStringLiteral("清除浏览痕迹..."), "NPopDeleteCache", "Ctrl+Shift+Del",
         [&main] { main.DataWindows()->OpenClearing(); });
    item(QStringLiteral("浏览历史管理..."), "NPopViewHistory", "Ctrl+H",
         [&main] { main.DataWindows()->OpenHistory(); });
    item(QStringLiteral("开发人员工具"), "NPopDevTool", "F12", [&main] { main.ToggleDevTools(); });
    menu_->addSeparator();
    item(QStringLiteral("Internet 选项"), "NPopInternetOption", nullptr,
         [&main] { ShowInternetOptions(main); });
    item(QStringLiteral("选项"), "NPopOption", nullptr, [&main] { main.OpenOptions(); });
    menu_->addSeparator();
    item(QStringLiteral("官网"), "NPopOfficialWebsite", nullptr,
         [&main] { main.OpenInNewTab(ServiceLinks::OfficialWebsite(main.Settings()), 0); });
    item(QStringLiteral("贴吧"), "NPopTieba", nullptr,
         [&main] { main.OpenInNewTab(ServiceLinks::BulletinBoard(main.Settings()), 0); });
    menu_->addSeparator();
    item(QStringLiteral("关于..."), "NPopAbout", nullptr, [&main] { ShowAbout(main); });

    UpdateEngineMenus(0);

    QToolButton* button = main.Frame()->bsSkinSpeedButtonMenu;
    QObject::connect(button, &QToolButton::clicked, &main, [this, button] {
        menu_->exec(button->mapToGlobal(QPoint(0, button->height())));
    });
}

void TBrowserMenu::AddFavoritesMenu(QMenu* favorites) {
    menu_->insertMenu(favoritesPlace_, favorites)->setObjectName(QStringLiteral("NPopFav"));
}

void TBrowserMenu::UpdateEngineMenus(int engine) {
    const QString hint = engine == 1 ? QString() : QStringLiteral("（请切换到IE内核）");
    saveImage_->setText(QStringLiteral("保存网页为图片") + hint);
    printPreview_->setText(QStringLiteral("打印预览") + hint);
    pageSetup_->setText(QStringLiteral("页面设置") + hint);
}
