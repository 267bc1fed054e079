// The favorites with the real engines: a page added with Ctrl+D gets a button with the site's
// icon, the button opens the page, a drag reorders the bar for good, and the manager edits and
// deletes.
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "E2eFixture.h"
#include "common/FileUtils.h"
#include "common/UrlUtils.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/TFavoritesCommands.h"
#include "store/TConfig.h"
#include "store/TDb.h"
#include "store/TFavorites.h"
#include "store/ui/TFavoritesBar.h"
#include "store/ui/TFavoritesTree.h"
#include "store/ui/TFormAddToFav.h"
#include "store/ui/TFormImportExportFav.h"
#include "store/ui/TFormManageFav.h"
#include "store/ui/TFormNewFav.h"
#include "support/FavoriteRows.h"
#include "tools/TSearchEngines.h"

namespace {

const QColor kColors[] = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(40, 60, 210)};

std::string Png(const QColor& color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class FavoritesE2eTest : public ShellE2eTest {
protected:
    void AddRoutes(httplib::Server& r) override {
        const char* titles[] = {"新浪新闻", "Weather", "Mail"};
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            const std::string title = titles[i];
            // The older and the current way of naming a page's icon.
            const std::string rel = i == 1 ? "icon" : "shortcut icon";
            r.Get("/site" + n, [title, n, rel](const httplib::Request&, httplib::Response& res) {
                res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                                    title + "</title><link rel=\"" + rel + "\" href=\"/icon" + n +
                                    ".png\"></head><body><h1>" + title + "</h1></body></html>",
                                "text/html; charset=utf-8");
            });
            const std::string png = Png(kColors[i]);
            r.Get("/icon" + n + ".png", [png](const httplib::Request&, httplib::Response& res) {
                res.set_content(png, "image/png");
            });
        }
    }

    // Ctrl+D on the window, and OK in the add dialog.
    void AddWithCtrlD(TFormMain& w, const QString& expectedTitle) {
        bool seen = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormAddToFav*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->bsSkinEditWebsiteName->text(), expectedTitle);
            // What is typed next names the favorite, once the X server has made the dialog
            // the active window (that comes after it shows, at its own pace).
            EXPECT_TRUE(WaitUntil(
                [&] { return QApplication::focusWidget() == dialog->bsSkinEditWebsiteName; },
                3000));
            seen = true;
            dialog->bsSkinButtonOK->click();
        });
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
        EXPECT_TRUE(seen);
    }

    // Ctrl+M on the window; work runs in the manager, which then closes.
    static void Manage(TFormMain& w, const std::function<void(TFormManageFav*)>& work) {
        bool managed = false;
        WhenModal([&](QWidget* modal) {
            auto* manager = dynamic_cast<TFormManageFav*>(modal);
            ASSERT_NE(manager, nullptr);
            work(manager);
            managed = true;
            manager->reject();
        });
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier);
        EXPECT_TRUE(managed);
    }

    static std::string PageIconFile(TFormMain& w) {
        return w.Services().Context().profile.userDataDir +
               FavIconFileName(w.Tabs().CurrentTab()->Shown()->Url());
    }

    static std::vector<QToolButton*> Buttons(TFormMain& w) {
        return w.Favorites()->Bar().Buttons();
    }

    static bool ShowsColor(QToolButton* button, const QColor& color) {
        return button->icon().pixmap(18).toImage().pixelColor(9, 9) == color;
    }

    std::vector<std::string> StoredOrder() {
        TDb db;
        db.Open(DatabasePath());
        TFavorites favorites(db);
        favorites.Load();
        std::vector<std::string> urls;
        for (const auto& f : favorites.FavList) urls.push_back(f.FavUrl.substr(base.size()));
        return urls;
    }
};

}  // namespace

TEST_F(FavoritesE2eTest, AddOpenReorderAndManage) {
    auto w = Start({base + "/site0"});
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("新浪新闻")));
    AddWithCtrlD(*w, QStringLiteral("新浪新闻"));
    ASSERT_TRUE(WaitUntil([&] { return Buttons(*w).size() == 1; }));
    EXPECT_EQ(w->Frame()->ImageFavAdd->text(), QStringLiteral("★"));
    for (int i = 1; i < 3; ++i) {
        // The page's icon is known once the page has finished loading, not with its title: a
        // user who goes on at once leaves a favorite whose icon comes with the next visit.
        ASSERT_TRUE(WaitUntil([&] { return FileExists(PageIconFile(*w)); }));
        w->NavigateCurrent(base + "/site" + std::to_string(i));
        ASSERT_TRUE(TitleIs(*w, i == 1 ? QStringLiteral("Weather") : QStringLiteral("Mail")));
        EXPECT_EQ(w->Frame()->ImageFavAdd->text(), QStringLiteral("☆"));
        AddWithCtrlD(*w, i == 1 ? QStringLiteral("Weather") : QStringLiteral("Mail"));
    }
    ASSERT_TRUE(WaitUntil([&] { return Buttons(*w).size() == 3; }));
    // The icons are fetched from the site and shown with the next rebuild.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto buttons = Buttons(*w);
            for (int i = 0; i < 3; ++i)
                if (!ShowsColor(buttons[static_cast<size_t>(i)], kColors[i])) return false;
            return true;
        },
        20000));
    QApplication::processEvents();
    SaveShot(w->grab(QRect(0, 0, w->width(), 140)).toImage(), "favorites_bar.png");

    // The current tab shows a page: the favorite opens in a new one.
    const int pages = w->Tabs().PageCount();
    Buttons(*w)[0]->click();
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 1; }));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("新浪新闻")));

    // Drag "Mail" before the first button.
    auto buttons = Buttons(*w);
    QToolButton* mail = buttons[2];
    const QPoint onFirst = mail->mapFromGlobal(buttons[0]->mapToGlobal(QPoint(3, 8)));
    auto send = [mail](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, mail->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(mail, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    send(QEvent::MouseMove, onFirst, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, onFirst, Qt::NoButton);
    EXPECT_EQ(Buttons(*w)[0]->text(), QStringLiteral("Mail"));
    EXPECT_EQ(StoredOrder(), (std::vector<std::string>{"/site2", "/site0", "/site1"}));

    // The order holds after a restart, and the bar is there from the start.
    w->close();
    w.reset();
    w = Start();
    ASSERT_TRUE(WaitUntil([&] { return Buttons(*w).size() == 3; }));
    EXPECT_EQ(Buttons(*w)[0]->text(), QStringLiteral("Mail"));
    EXPECT_TRUE(ShowsColor(Buttons(*w)[0], kColors[2]));

    // The manager: rename the second, delete the third; the bar follows when it closes.
    Manage(*w, [&](TFormManageFav* manager) {
        QTreeWidget* list = manager->bsSkinListView1;
        ASSERT_EQ(list->topLevelItemCount(), 3);
        list->setCurrentItem(list->topLevelItem(1));
        WhenModal([](QWidget* inner) {
            auto* dialog = dynamic_cast<TFormNewFav*>(inner);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("编辑收藏"));
            dialog->bsSkinEditWebsiteName->setText(QStringLiteral("新闻"));
            dialog->bsSkinButtonOK->click();
        });
        manager->EditClick();
        list->setCurrentItem(list->topLevelItem(2));
        manager->DelClick();
        // 导入/导出 opens over the manager, where it can be used.
        bool over = false;
        WhenModal([&](QWidget* inner) {
            over = dynamic_cast<TFormImportExportFav*>(inner) && inner->parentWidget() == manager;
            inner->close();
        });
        manager->ShowImportExport();
        EXPECT_TRUE(over);
        QApplication::processEvents();
        SaveShot(manager, "favorites_manager_e2e.png");
    });
    ASSERT_TRUE(WaitUntil([&] { return Buttons(*w).size() == 2; }));
    EXPECT_EQ(Buttons(*w)[1]->toolTip(),
              QStringLiteral("新闻\n") + QString::fromStdString(base + "/site0"));
    EXPECT_EQ(StoredOrder(), (std::vector<std::string>{"/site2", "/site0"}));

    // Ctrl+B hides and shows the bar.
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(w->Frame()->bsSkinPanelFav->isVisible());
    QTest::keyClick(w.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(w->Frame()->bsSkinPanelFav->isVisible());

    // The search engine chosen and a hidden bar are still so after a restart.
    QTimer::singleShot(200, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->setActiveAction(menu->actions().at(1));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    w->Frame()->ImageSearch->click();
    const QString chosen = w->Frame()->ImageSearch->toolTip();
    EXPECT_NE(chosen, QString::fromUtf8(TSearchEngines::Caption(TConfig::kDefaultSearchEngine)));
    QTest::keyClick(w.get(), Qt::Key_B, Qt::ControlModifier);
    w.reset();
    w = Start();
    EXPECT_FALSE(w->Frame()->bsSkinPanelFav->isVisible());
    EXPECT_EQ(w->Frame()->ImageSearch->toolTip(), chosen);
}

TEST_F(FavoritesE2eTest, AFolderOnTheBarOpensItsFavoritesAndTheManagerFilesThemForGood) {
    auto w = Start({base + "/site2"});
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Mail")));
    {
        TDb db;
        ASSERT_TRUE(db.Open(DatabasePath()));
        TFavorites favorites(db);
        ASSERT_TRUE(favorites.Add("Mail", base + "/site2", TFavorites::kUserRanking));
        ASSERT_TRUE(favorites.AddFolder("新闻网站"));
        const std::string folder = std::to_string(db.LastInsertId());
        ASSERT_TRUE(favorites.Add("新浪新闻", base + "/site0", TFavorites::kUserRanking, folder));
        ASSERT_TRUE(favorites.Add("Weather", base + "/site1", TFavorites::kUserRanking, folder));
    }
    w->Favorites()->Bar().Rebuild();
    ASSERT_EQ(Buttons(*w).size(), 2u);
    QToolButton* folder = Buttons(*w)[1];
    ASSERT_NE(TFavoritesBar::FolderMenu(folder), nullptr);

    // The folder drops down; its second favorite opens in a new tab.
    const int pages = w->Tabs().PageCount();
    QTimer::singleShot(300, [&] {
        QMenu* content = TFavoritesBar::FolderMenu(folder);
        ASSERT_TRUE(content->isVisible());
        ASSERT_EQ(content->actions().size(), 2);
        QImage shot = w->grab(QRect(0, 0, w->width(), 260)).toImage();
        {
            QPainter painter(&shot);
            painter.drawPixmap(w->mapFromGlobal(content->pos()), content->grab());
        }
        SaveShot(shot, "favorites_bar_folder_e2e.png");
        content->actions()[1]->trigger();
        content->close();
    });
    QTest::mouseClick(folder, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 1; }));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Weather")));

    // The manager files "Mail" into the folder; the bar follows, and so does the next start.
    Manage(*w, [](TFormManageFav* manager) {
        TFavoritesTree* tree = manager->bsSkinListView1;
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        tree->setCurrentItem(tree->topLevelItem(0));
        manager->MoveToClick(tree->topLevelItem(1));
    });
    ASSERT_TRUE(WaitUntil([&] { return Buttons(*w).size() == 1; }));
    w.reset();
    w = Start();
    ASSERT_EQ(Buttons(*w).size(), 1u);
    QMenu* content = TFavoritesBar::FolderMenu(Buttons(*w)[0]);
    ASSERT_NE(content, nullptr);
    emit content->aboutToShow();
    ASSERT_EQ(content->actions().size(), 3);
    EXPECT_EQ(content->actions()[2]->text(), "Mail");
    TDb db;
    ASSERT_TRUE(db.Open(DatabasePath()));
    TFavorites stored(db);
    EXPECT_EQ(FavoriteRows(stored),
              (std::vector<std::string>{"新闻网站/||1", "新闻网站/新浪新闻|" + base + "/site0|1",
                                        "新闻网站/Weather|" + base + "/site1|2",
                                        "新闻网站/Mail|" + base + "/site2|3"}));
}
