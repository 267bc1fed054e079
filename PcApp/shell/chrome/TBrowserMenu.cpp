#include "shell/chrome/TBrowserMenu.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "service/ServiceLinks.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/TDataWindows.h"
#include "shell/chrome/TFindInPage.h"
#include "shell/chrome/TZoom.h"
#include "tools/ui/TFormAbout.h"

TBrowserMenu::TBrowserMenu(TFormMain& main) : menu_(new QMenu(&main)) {
    menu_->setObjectName(QStringLiteral("PopupMenuMain"));
    QAction* newWindow =
        menu_->addAction(QStringLiteral("新建窗口"), &main, [&main] { main.NewWindow(); });
    newWindow->setObjectName(QStringLiteral("NNewTabWindows"));
    newWindow->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    separator_ = menu_->addSeparator();
    const auto item = [this, &main](const QString& caption, const char* name, const char* keys,
                                    std::function<void()> act) {
        QAction* action = menu_->addAction(caption, &main, std::move(act));
        action->setObjectName(QString::fromLatin1(name));
        if (keys) action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    };
    menu_->addMenu(main.Zoom()->Menu());
    menu_->addSeparator();
    item(QStringLiteral("当前网页查找..."), "NPopFind", "Ctrl+F",
         [&main] { main.FindInPage()->Open(); });
    menu_->addSeparator();
    item(QStringLiteral("浏览历史管理..."), "NPopViewHistory", "Ctrl+H",
         [&main] { main.DataWindows()->OpenHistory(); });
    item(QStringLiteral("清除浏览痕迹..."), "NPopDeleteCache", "Ctrl+Shift+Del",
         [&main] { main.DataWindows()->OpenClearing(); });
    item(QStringLiteral("选项"), "NPopOption", nullptr, [&main] { main.OpenOptions(); });
    menu_->addSeparator();
    menu_
        ->addAction(
            QStringLiteral("官网"), &main,
            [&main] { main.OpenInNewTab(ServiceLinks::OfficialWebsite(main.Settings()), 0); })
        ->setObjectName(QStringLiteral("NOfficialWebsite"));
    menu_
        ->addAction(QStringLiteral("贴吧"), &main,
                    [&main] { main.OpenInNewTab(ServiceLinks::BulletinBoard(main.Settings()), 0); })
        ->setObjectName(QStringLiteral("NTieba"));
    menu_->addSeparator();
    menu_
        ->addAction(QStringLiteral("关于..."), &main,
                    [&main] {
                        TFormAbout about(
                            &main,
                            main.Frame()->ImageLogo->pixmap() ? *main.Frame()->ImageLogo->pixmap()
                                                              : QPixmap(),
                            QString::fromStdString(main.Settings().Value("ServiceBaseUrl")));
                        about.OpenUrl = [&main](const QString& url) {
                            main.OpenInNewTab(url.toStdString(), 0);
                        };
                        about.exec();
                    })
        ->setObjectName(QStringLiteral("NPopAbout"));
    QToolButton* button = main.Frame()->bsSkinSpeedButtonMenu;
    QObject::connect(button, &QToolButton::clicked, &main, [this, button] {
        menu_->exec(button->mapToGlobal(QPoint(0, button->height())));
    });
}

void TBrowserMenu::AddFavoritesMenu(QMenu* favorites) {
    menu_->insertMenu(separator_, favorites)->setObjectName(QStringLiteral("NPopFavMenu"));
}
