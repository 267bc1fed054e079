/*
 * Drives the favorites widgets end to end against a temporary copy of the shipped database. It
 * covers the bar with its buttons, context menu and folder drop-downs, the add, edit and
 * folder-name dialogs, the manager's list and tree, and import and export. Modal dialogs are
 * answered by a callback registered with WhenModal before the action that opens them. Button
 * context menus are driven through a zero-delay timer queued before the menu is requested. Results
 * are checked through the buttons' tag:text pairs, the actions appended to the shared menu, and
 * the rows read back through FavoriteRows.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/UrlUtils.h"
#include "store/TDb.h"
#include "store/TFavorites.h"
#include "store/ui/TFavoritesBar.h"
#include "store/ui/TFavoritesTree.h"
#include "store/ui/TFormAddToFav.h"
#include "store/ui/TFormFolderName.h"
#include "store/ui/TFormImportExportFav.h"
#include "store/ui/TFormManageFav.h"
#include "store/ui/TFormNewFav.h"
#include "support/FavoriteRows.h"
#include "support/TTempDir.h"
#include "support/UiTestHelpers.h"

namespace {

// Answers the next message box and hands back its text.
void AnswerMessage(QString* text) {
    WhenModal([text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (text) *text = box->text();
        // Clicks the first button whatever its caption; tests that must pick a particular answer
        // use AnswerMessageWith instead.
        box->buttons().first()->click();
    });
}

// Members are built in declaration order before SetUp runs, so favorites is constructed on db
// while db is still unopened; SetUp then opens a fresh copy of the shipped database for each test.
class FavoritesWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.Open(dir.CopyShippedDatabase())); }

    // Rows read back as title|address|ranking, with folders shown as a path ending in a slash and
    // an empty address, as the expectations below spell out.
    std::vector<std::string> Stored() { return FavoriteRows(favorites); }

    TTempDir dir;
    TDb db;
    TFavorites favorites{db};
};

// Puts the bar in a 26-pixel frame inside a 900 by 60 window and gives it a menu that already
// holds seven actions, so the bar's own entries start at menu index 7. The hooks only record what
// the bar asks for.
class FavoritesBarTest : public FavoritesWindowsTest {
protected:
    void SetUp() override {
        FavoritesWindowsTest::SetUp();
        window.resize(900, 60);
        auto* layout = new QVBoxLayout(&window);
        host = new QFrame(&window);
        host->setFixedHeight(26);
        layout->addWidget(host);
        for (int i = 0; i < 7; ++i) menu->addAction(QStringLiteral("fixed %1").arg(i));
        TFavoritesBar::THooks hooks;
        hooks.open = [this](const std::string& url) { opened.push_back(url); };
        hooks.requestIcon = [this](const std::string& url, const std::string&) {
            iconRequests.push_back(url);
        };
        QPixmap icon(16, 16);
        icon.fill(Qt::gray);
        // bar is declared after window, so it is destroyed first, while host and menu, both
        // children of window, still exist.
        bar = std::make_unique<TFavoritesBar>(host, menu, favorites, db, dir.Path(), icon, hooks);
    }

    void AddUser(const char* title, const char* url) {
        ASSERT_TRUE(favorites.Add(title, url, TFavorites::kUserRanking));
    }

    // Lists each button as tag:text, with the tag read from the button's dynamic property.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (QToolButton* b : bar->Buttons())
            shown.push_back(b->property("tag").toString().toStdString() + ":" +
                            b->text().toStdString());
        return shown;
    }

    // Opens a button's context menu and, once it is up, looks at it and picks an item (or none).
    void ContextMenu(QToolButton* button, const char* pick,
                     std::function<void(QMenu*)> look = nullptr) {
        QMenu* context = bar->ButtonMenu();
        // The timer is queued before the signal is emitted so that it can run while the menu is
        // up; closing the menu in the callback lets the emit return. A non-null pick must be the
        // objectName of an action in that menu.
        QTimer::singleShot(0, [context, pick, look] {
            if (look) look(context);
            if (pick) context->findChild<QAction*>(QString::fromLatin1(pick))->trigger();
            context->close();
        });
        emit button->customContextMenuRequested(QPoint(2, 2));
    }

    void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The event's button is always LeftButton; the held-buttons state comes from the caller,
        // and a release passes NoButton.
        QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    QWidget window;
    QFrame* host;
    QMenu* menu = new QMenu(&window);
    std::unique_ptr<TFavoritesBar> bar;
    std::vector<std::string> opened;
    std::vector<std::string> iconRequests;
};

}  // namespace

TEST_F(FavoritesBarTest, AnAmpersandInATitleShowsAsItselfNotAsAShortcutMark) {
    AddUser("R&D", "http://rd.example/");
    bar->Rebuild();
    // The ampersand is doubled on both the button and the menu action, since a single one would be
    // taken as a mnemonic marker.
    EXPECT_EQ(bar->Buttons()[0]->text(), QStringLiteral("R&&D"));
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("R&&D"));
}

TEST_F(FavoritesBarTest, AHoveredButtonShowsTheStylesPanelInTheBarsColours) {
    AddUser("新浪网", "http://sina.example/");
    bar->Rebuild();
    window.show();
    QToolButton* button = bar->Buttons()[0];
    ASSERT_TRUE(WaitUntil([button] { return button->isVisible(); }));
    const auto picture = [&] {
        // Crops a fresh grab of the whole window to the button's rectangle, so each call reflects
        // the current paint.
        const QRect place(button->mapTo(&window, QPoint()), button->size());
        return window.grab().toImage().copy(place);
    };
    const QImage resting = picture();
    // Setting WA_UnderMouse directly makes the button paint its hover state without moving the
    // real cursor; it is cleared afterwards so later paints are unaffected.
    button->setAttribute(Qt::WA_UnderMouse);
    button->update();
    const QImage hovered = picture();
    button->setAttribute(Qt::WA_UnderMouse, false);
    EXPECT_NE(hovered, resting) << "no panel under the mouse";
    // Not a dark block: most of the panel stays as light as the bar.
    int dark = 0;
    // Counts pixels with a gray value under 60; fewer than a fifth may be that dark, so for a 60
    // by 20 area that would be under 240.
    for (int y = 0; y < hovered.height(); ++y)
        for (int x = 0; x < hovered.width(); ++x) dark += qGray(hovered.pixel(x, y)) < 60;
    EXPECT_LT(dark, hovered.width() * hovered.height() / 5);
}

TEST_F(FavoritesBarTest, ShowsFixedThenUserFavoritesOnTheBarAndInTheMenu) {
    AddUser("新浪网", "http://sina.example/");
    AddUser("A title far too wide for fifty pixels", "http://long.example/");
    // The fixed favorite gets tag 2, after the two user ones, though it is shown first.
    bar->SetFixedFavorites(
        nlohmann::json::parse(R"([{"fav_name":"服务","fav_url":"http://svc/"}])"));
    bar->Rebuild();
    window.show();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "2:服务");
    // The Chinese title may itself be shortened, so only a prefix is required.
    EXPECT_TRUE(QStringLiteral("新浪网").startsWith(bar->Buttons()[1]->text()));
    EXPECT_EQ(shown[1].substr(0, 2), "0:");
    // A long title shows its start and an ellipsis.
    const QToolButton* longOne = bar->Buttons()[2];
    // The full title has 37 characters. The caption is shorter, ends in an ellipsis and is
    // otherwise the title's start, while the tooltip keeps title and address on two lines.
    EXPECT_LT(longOne->text().size(), 37);
    EXPECT_TRUE(longOne->text().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(
        QString("A title far too wide for fifty pixels").startsWith(longOne->text().chopped(1)));
    EXPECT_TRUE(
        longOne->toolTip().contains("A title far too wide for fifty pixels\nhttp://long.example/"));
    // Object names follow the entry's position: the third button is ...2 and the second bar entry
    // in the menu is NFavMenu1.
    EXPECT_EQ(longOne->objectName(), "bsSkinSpeedButton2");
    // The menu keeps its seven items, then the same entries in the same order.
    ASSERT_EQ(menu->actions().size(), 10);
    EXPECT_EQ(menu->actions()[7]->text(), "服务");
    EXPECT_EQ(menu->actions()[8]->objectName(), "NFavMenu1");
    // Every missing icon is asked for; the service's too.
    EXPECT_EQ(iconRequests.size(), 3u);

    // Both the button click and the menu action reach the open hook with the entry's address.
    bar->Buttons()[1]->click();
    menu->actions()[7]->trigger();
    EXPECT_EQ(opened, (std::vector<std::string>{"http://sina.example/", "http://svc/"}));

    // A rebuild starts from scratch.
    bar->SetFixedFavorites(nlohmann::json::array());
    bar->Rebuild();
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(bar->Buttons()[0]->toolTip(), "新浪网\nhttp://sina.example/");
    EXPECT_EQ(menu->actions().size(), 9);
}

TEST_F(FavoritesBarTest, DeletingKeepsEveryButtonOpeningWhatItShows) {
    AddUser("one", "http://dup.example/");
    AddUser("two", "http://two.example/");
    AddUser("three", "http://dup.example/");
    bar->SetFixedFavorites(nlohmann::json::parse(R"([{"fav_name":"F","fav_url":"http://f/"}])"));
    bar->Rebuild();
    // The context menu acts on the button it was opened on; cut and delete only for the
    // user's own.
    ContextMenu(bar->Buttons()[0], nullptr, [](QMenu* context) {
        EXPECT_FALSE(context->findChild<QAction*>("NDelFav")->isEnabled());
        EXPECT_TRUE(context->findChild<QAction*>("NCopyUrl")->isEnabled());
    });
    // Deleting one removes every stored row with its address, so three goes too and only two
    // remains.
    ContextMenu(bar->Buttons()[1], "NDelFav");  // "one": both rows with its address go
    EXPECT_EQ(Stored(), (std::vector<std::string>{"two|http://two.example/|65535"}));
    // Only the clicked button left; the other one of that address goes with the next rebuild.
    favorites.FavList.clear();
    bar->Rebuild();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1:F", "0:two"}));
    // Clicks go by each button's current tag, so both open what they show.
    bar->Buttons()[0]->click();
    bar->Buttons()[1]->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"http://f/", "http://two.example/"}));
}

TEST_F(FavoritesBarTest, CutAndDeleteCanBeUndoneFromTheBar) {
    AddUser("one", "http://one.example/");
    AddUser("two", "http://two.example/");
    bar->Rebuild();
    // With no fixed favorite, deleting one leaves two as Buttons()[0], and cutting it as well
    // empties the bar.
    ContextMenu(bar->Buttons()[0], "NDelFav");
    // Cut puts the address on the clipboard; the favorite can come back like a deleted one.
    ContextMenu(bar->Buttons()[0], "NCutUrl");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://two.example/"));
    EXPECT_TRUE(bar->Buttons().empty());
    // A fixed favorite is added only so there is a button to open the context menu on.
    bar->SetFixedFavorites(nlohmann::json::parse(R"([{"fav_name":"F","fav_url":"http://f/"}])"));
    bar->Rebuild();
    ContextMenu(bar->Buttons()[0], nullptr, [](QMenu* context) {
        // The undo entry names the newest deletion.
        EXPECT_EQ(context->findChild<QAction*>("NUndoDelFav")->text(),
                  QStringLiteral("撤销删除“two”"));
    });
    // Two undos bring back two and then one; both return in their old order with tags 0 and 1,
    // while F moves to 2.
    ContextMenu(bar->Buttons()[0], "NUndoDelFav");
    ContextMenu(bar->Buttons()[0], "NUndoDelFav");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2:F", "0:one", "1:two"}));
    // Nothing is left to undo, so the entry is disabled.
    ContextMenu(bar->Buttons()[0], nullptr, [](QMenu* context) {
        EXPECT_FALSE(context->findChild<QAction*>("NUndoDelFav")->isEnabled());
    });
}

TEST_F(FavoritesBarTest, DeletingShiftsTheTagsOfTheButtonsAfterIt) {
    AddUser("a", "http://a/");
    AddUser("b", "http://b/");
    bar->SetFixedFavorites(nlohmann::json::parse(R"([{"fav_name":"F","fav_url":"http://f/"}])"));
    bar->Rebuild();
    // Buttons()[1] is a, since F comes first. Cutting it drops F's tag from 2 to 1 and b's from 1
    // to 0, and the menu shrinks to 7 + 2 actions.
    ContextMenu(bar->Buttons()[1], "NCutUrl");
    EXPECT_EQ(QApplication::clipboard()->text(), "http://a/");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1:F", "0:b"}));
    bar->Buttons()[0]->click();
    bar->Buttons()[1]->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"http://f/", "http://b/"}));
    EXPECT_EQ(menu->actions().size(), 9);
}

TEST_F(FavoritesBarTest, DraggingReordersAndStoresTheRankings) {
    AddUser("a", "http://a/");
    AddUser("b", "http://b/");
    AddUser("c", "http://c/");
    bar->SetFixedFavorites(nlohmann::json::parse(R"([{"fav_name":"F","fav_url":"http://f/"}])"));
    bar->Rebuild();
    window.show();
    QApplication::processEvents();
    auto buttons = bar->Buttons();
    // The display order is F, a, b, c, so c sits at index 3 and a at 1.
    QToolButton* c = buttons[3];
    QToolButton* a = buttons[1];
    // Drag "c" onto the left half of "a": it goes before it.
    const QPoint start(5, 5);
    // Every event goes to c, the dragged button, so the point on a is mapped into c's coordinates.
    const QPoint onA = c->mapFromGlobal(a->mapToGlobal(QPoint(2, 5)));
    Mouse(c, QEvent::MouseButtonPress, start, Qt::LeftButton);
    Mouse(c, QEvent::MouseMove, onA, Qt::LeftButton);
    Mouse(c, QEvent::MouseButtonRelease, onA, Qt::NoButton);
    // The click that ends the drag opens nothing.
    c->click();
    EXPECT_TRUE(opened.empty());
    // c now has tag 0 and F tag 3. Rankings are rewritten 1 to 3 in the new order, and menu index
    // 8, the first user entry after F at 7, is c.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"3:F", "0:c", "1:a", "2:b"}));
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"c|http://c/|1", "a|http://a/|2", "b|http://b/|3"}));
    EXPECT_EQ(menu->actions()[8]->text(), "c");
    // Once pending events are handled, a click on c opens normally again.
    QApplication::processEvents();
    bar->Buttons()[1]->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"http://c/"}));

    // Onto a fixed favorite or nowhere: nothing moves.
    buttons = bar->Buttons();
    // This drags a, now at index 2, onto F; the order stays as it was.
    const QPoint onFixed = buttons[2]->mapFromGlobal(buttons[0]->mapToGlobal(QPoint(3, 5)));
    Mouse(buttons[2], QEvent::MouseButtonPress, start, Qt::LeftButton);
    Mouse(buttons[2], QEvent::MouseMove, onFixed, Qt::LeftButton);
    Mouse(buttons[2], QEvent::MouseButtonRelease, onFixed, Qt::NoButton);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"3:F", "0:c", "1:a", "2:b"}));
}

// Answers the next message box with the button of that caption and hands back its text.
void AnswerMessageWith(const QString& caption, QString* text) {
    // The text is read only when the modal widget is a message box; other dialogs hand back an
    // empty string.
    WhenModal([caption, text](QWidget* modal) {
        if (text) *text = qobject_cast<QMessageBox*>(modal) ? qobject_cast<QMessageBox*>(modal)->text()
                                                             : QString();
        EXPECT_TRUE(ClickButton(modal, caption));
    });
}

TEST_F(FavoritesBarTest, AFolderDropsDownItsContentOnTheBarAndInTheMenu) {
    AddUser("a", "http://a/");
    ASSERT_TRUE(favorites.AddFolder("新闻网站"));
    const std::string news = std::to_string(db.LastInsertId());
    ASSERT_TRUE(favorites.Add("新浪", "http://sina.example/", "65535", news));
    ASSERT_TRUE(favorites.AddFolder("体育", news));
    ASSERT_TRUE(favorites.Add("NBA", "http://nba.example/", "65535",
                              std::to_string(db.LastInsertId())));
    ASSERT_TRUE(favorites.AddFolder("空的"));
    bar->Rebuild();
    window.show();
    QApplication::processEvents();
    // Only the bar's own favorites and folders are buttons; tags are list positions.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0:a", "1:新闻网站", "5:空的"}));
    // Tags count every row of the list, nested ones included: a is 0, the news folder 1, its
    // favorite 2, its subfolder 3, NBA 4 and the empty folder 5.
    QToolButton* folder = bar->Buttons()[1];
    ASSERT_NE(TFavoritesBar::FolderMenu(folder), nullptr);
    // The "收藏" menu's entry is a submenu of the same content.
    EXPECT_EQ(menu->actions()[8]->menu(), TFavoritesBar::FolderMenu(folder));
    EXPECT_TRUE(folder->toolTip() == "新闻网站");

    // A click drops the folder down; a favorite in it opens, a subfolder is a submenu.
    QTimer::singleShot(0, [this, folder] {
        QMenu* content = TFavoritesBar::FolderMenu(folder);
        EXPECT_TRUE(content->isVisible());
        ASSERT_EQ(content->actions().size(), 2);
        EXPECT_EQ(content->actions()[0]->text(), "新浪");
        EXPECT_EQ(content->actions()[1]->text(), "体育");
        ASSERT_NE(content->actions()[1]->menu(), nullptr);
#ifdef SKR_TEST_OUTPUT
        // The picture is at least 200 pixels high so the drop-down below the window fits in it.
        QImage shot(window.width(), std::max(window.height(), 200), QImage::Format_ARGB32);
        shot.fill(window.palette().color(QPalette::Window));
        {
            QPainter painter(&shot);
            painter.drawPixmap(0, 0, window.grab());
            painter.drawPixmap(window.mapFromGlobal(content->pos()), content->grab());
        }
        SaveShot(shot, QStringLiteral("favorites_bar_folder_open.png"));
#endif
        content->actions()[0]->trigger();
        content->close();
    });
    folder->click();
    ASSERT_TRUE(WaitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"http://sina.example/"});
    QMenu* sport = TFavoritesBar::FolderMenu(folder)->actions()[1]->menu();
    // Submenus fill on aboutToShow, so the signal is emitted by hand before their actions are
    // read.
    emit sport->aboutToShow();
    ASSERT_EQ(sport->actions().size(), 1);
    sport->actions()[0]->trigger();
    EXPECT_EQ(opened.back(), "http://nba.example/");
    QMenu* empty = TFavoritesBar::FolderMenu(bar->Buttons()[2]);
    emit empty->aboutToShow();
    // An empty folder shows one disabled placeholder action.
    ASSERT_EQ(empty->actions().size(), 1);
    EXPECT_FALSE(empty->actions()[0]->isEnabled());

    // Deleting "a" moves every list position: the folder's entries still open what they show.
    ContextMenu(bar->Buttons()[0], "NDelFav");
    // Tags drop by one, yet the folder menu, refilled on aboutToShow, still opens the news site.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0:新闻网站", "4:空的"}));
    emit TFavoritesBar::FolderMenu(folder)->aboutToShow();
    TFavoritesBar::FolderMenu(folder)->actions()[0]->trigger();
    EXPECT_EQ(opened.back(), "http://sina.example/");

    // A folder's context menu: no cut or open; deleting asks, says what goes, and comes back.
    ContextMenu(folder, nullptr, [](QMenu* context) {
        EXPECT_FALSE(context->findChild<QAction*>("NCutUrl")->isEnabled());
        EXPECT_FALSE(context->findChild<QAction*>("NOpenFavNewTab")->isEnabled());
        EXPECT_TRUE(context->findChild<QAction*>("NDelFav")->isEnabled());
    });
    QString question;
    // The first answer is No. The question counts the two favorites under the folder, sina and
    // NBA, and nothing is removed.
    AnswerMessageWith(QStringLiteral("否"), &question);
    ContextMenu(folder, "NDelFav");
    EXPECT_TRUE(question.contains(QStringLiteral("“新闻网站”和其中的 2 个收藏"))) << question.toStdString();
    EXPECT_EQ(Shown().size(), 2u);
    // Answered Yes, the folder and everything under it go, leaving the empty folder; one undo
    // restores all five rows and both buttons.
    AnswerMessageWith(QStringLiteral("是"), nullptr);
    ContextMenu(folder, "NDelFav");
    QApplication::processEvents();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0:空的"}));
    EXPECT_EQ(Stored(), std::vector<std::string>{"空的/||65535"});
    ContextMenu(bar->Buttons()[0], "NUndoDelFav");
    EXPECT_EQ(Stored().size(), 5u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0:新闻网站", "4:空的"}));

    // Renaming a folder.
    WhenModal([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The new name is given with spaces around it and is stored trimmed.
        edit->setText(QStringLiteral("  新闻  "));
        EXPECT_EQ(modal->windowTitle(), "重命名文件夹");
        EXPECT_TRUE(ClickButton(modal, QStringLiteral("确定")));
    });
    ContextMenu(bar->Buttons()[0], "NEditFav");
    EXPECT_EQ(Shown().front(), "0:新闻");
    EXPECT_EQ(Stored().front(), "新闻/||65535");
}

TEST_F(FavoritesBarTest, AMenuOfThousandsOfFavoritesIsOneScrollingColumn) {
    // All 1500 adds run inside one transaction callback, which returns true.
    db.Transaction([&] {
        for (int i = 0; i < 1500; ++i)
            favorites.Add("收藏 " + std::to_string(i), "http://f" + std::to_string(i) + "/", "65535");
        return true;
    });
    bar->Rebuild();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    menu->popup(screen.topLeft());
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    // The popup must fit the screen's height and stay narrower than 400 px, so the entries form
    // one scrolling column rather than several side by side.
    EXPECT_LE(menu->height(), screen.height());
    EXPECT_LT(menu->width(), 400);  // not a grid across the screen
    menu->close();
}

TEST_F(FavoritesBarTest, IconsArrivingTogetherCauseOneRebuild) {
    AddUser("a", "http://a/");
    bar->Rebuild();
    ASSERT_EQ(iconRequests.size(), 1u);
    // Three arrivals 40 ms apart span 120 ms, inside the 150 ms interval, and no rebuild has
    // happened yet. Each rebuild asks again for the still-missing icon, so the request count shows
    // how many rebuilds ran.
    bar->TimerRefreshFav().setInterval(150);
    for (int i = 0; i < 3; ++i) {
        bar->IconArrived();
        QTest::qWait(40);
    }
    EXPECT_EQ(iconRequests.size(), 1u);
    // Exactly one rebuild follows the burst: the count reaches 2 and is still 2 after a further
    // 300 ms.
    ASSERT_TRUE(WaitUntil([&] { return iconRequests.size() == 2; }, 3000));
    QTest::qWait(300);
    EXPECT_EQ(iconRequests.size(), 2u);

    // An icon file in place is shown and not asked for again.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // An icon file written under the name FavIconFileName gives for the address is picked up by
    // the rebuild, shown in red and not requested.
    ASSERT_TRUE(
        image.save(QString::fromStdString(dir.Path() + FavIconFileName("http://a/")), "PNG"));
    bar->Rebuild();
    EXPECT_EQ(iconRequests.size(), 2u);
    EXPECT_EQ(bar->Buttons()[0]->icon().pixmap(18).toImage().pixelColor(9, 9), QColor(Qt::red));
}

TEST_F(FavoritesWindowsTest, FavoriteDialogChecksAndStores) {
    TFormNewFav dialog(nullptr, favorites, db);
    // A title of spaces only is refused with a message, the field is cleared and the dialog stays
    // unaccepted.
    dialog.bsSkinEditWebsiteName->setText("   ");
    dialog.bsSkinEditWebsiteUrl->setText("http://x/");
    QString message;
    AnswerMessage(&message);
    dialog.bsSkinButtonOK->click();
    EXPECT_EQ(message, "请输入网页标题！");
    EXPECT_EQ(dialog.bsSkinEditWebsiteName->text(), "");
    EXPECT_EQ(dialog.result(), 0);

    dialog.bsSkinEditWebsiteName->setText("  Title  ");
    dialog.bsSkinEditWebsiteUrl->setText(" ");
    AnswerMessage(&message);
    dialog.bsSkinButtonOK->click();
    EXPECT_EQ(message, "请输入网页地址！");

    // Both fields are trimmed before being stored.
    dialog.bsSkinEditWebsiteUrl->setText(" http://x/ ");
    dialog.bsSkinButtonOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FavId, "47");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Title|http://x/|65535"}));

    // By address: every row with it.
    ASSERT_TRUE(favorites.Add("Again", "http://x/", "65535"));
    TFormNewFav edit(nullptr, favorites, db);
    // With OldUrl set the dialog edits instead of adding, and the change reaches every row with
    // that address.
    edit.OldUrl = "http://x/";
    edit.bsSkinEditWebsiteName->setText("New");
    edit.bsSkinEditWebsiteUrl->setText("http://y/");
    edit.bsSkinButtonOK->click();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"New|http://y/|65535", "New|http://y/|65535"}));

    // With the database closed the add fails, a message says so and the dialog is not accepted.
    db.Close();
    TFormNewFav failing(nullptr, favorites, db);
    failing.bsSkinEditWebsiteName->setText("t");
    failing.bsSkinEditWebsiteUrl->setText("http://z/");
    AnswerMessage(&message);
    failing.bsSkinButtonOK->click();
    EXPECT_EQ(message, "添加收藏失败！");
    EXPECT_EQ(failing.result(), 0);
}

TEST_F(FavoritesWindowsTest, AddDialogSaysWhenThePageIsAFavoriteAlready) {
    TFormAddToFav fresh(nullptr, favorites, "标题", "http://page/");
    fresh.show();
    // The already-a-favorite label is hidden for a new address and shown for one already stored;
    // OK still adds a second row.
    EXPECT_FALSE(fresh.LabelAlready->isVisible());
    EXPECT_EQ(fresh.bsSkinEditFavPath->currentText(), "本地收藏夹");
    fresh.bsSkinButtonOK->click();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"标题|http://page/|65535"}));

    TFormAddToFav again(nullptr, favorites, "标题", "http://page/");
    again.show();
    EXPECT_TRUE(again.LabelAlready->isVisible());
    SaveShot(&again, "favorites_add_dialog.png");
    again.bsSkinButtonOK->click();
    EXPECT_EQ(Stored().size(), 2u);

    // The place can be a folder.
    ASSERT_TRUE(favorites.AddFolder("工作"));
    ASSERT_TRUE(favorites.AddFolder("项目", std::to_string(db.LastInsertId())));
    TFormAddToFav intoFolder(nullptr, favorites, "第三", "http://third/");
    // The place list holds the top level plus both folders, the nested one listed with indentation
    // that trimming removes; the stored path follows the chosen folder.
    ASSERT_EQ(intoFolder.bsSkinEditFavPath->count(), 3);
    EXPECT_EQ(intoFolder.bsSkinEditFavPath->itemText(2).trimmed(), "项目");
    intoFolder.bsSkinEditFavPath->setCurrentIndex(2);
    intoFolder.bsSkinButtonOK->click();
    EXPECT_EQ(Stored().back(), "工作/项目/第三|http://third/|65535");
}

// A stored favorite that will never be opened (a script behind a no-break space, a local file)
// stays in the manager, which says why.
TEST_F(FavoritesWindowsTest, ManagerShowsWhichFavoritesWillNotOpen) {
    ASSERT_TRUE(favorites.Add("ok", "http://ok.example/", "1"));
    ASSERT_TRUE(favorites.Add("script", "\xC2\xA0javascript:alert(1)", "2"));
    ASSERT_TRUE(favorites.Add("file", "file:///etc/passwd", "3"));
    TFormManageFav manager(nullptr, favorites, db, [](const std::string&) { return QIcon(); });
    manager.show();
    QTreeWidget* list = manager.bsSkinListView1;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Column 1 of the address that will open has no tooltip; the other two say they will not be
    // opened, yet all three rows are listed.
    EXPECT_TRUE(list->topLevelItem(0)->toolTip(1).isEmpty());
    for (int row : {1, 2})
        EXPECT_TRUE(list->topLevelItem(row)->toolTip(1).contains(QStringLiteral("不会被打开")))
            << row;
    SaveShot(&manager, "favorites_manager_refused.png");
}

TEST_F(FavoritesWindowsTest, ManagerEditsDeletesAndReorders) {
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(
            favorites.Add(name, std::string("http://") + name + "/", TFavorites::kUserRanking));
    TFormManageFav manager(nullptr, favorites, db, [](const std::string&) { return QIcon(); });
    manager.show();
    QTreeWidget* list = manager.bsSkinListView1;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_FALSE(manager.Changed);

    // Up on the first row does nothing and stores nothing.
    manager.MoveClick(-1);
    EXPECT_FALSE(manager.Changed);
    // Moving c up rewrites the rankings 1 to 3 in the new order and sets Changed.
    list->setCurrentItem(list->topLevelItem(2));
    manager.MoveClick(-1);
    EXPECT_TRUE(manager.Changed);
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"a|http://a/|1", "c|http://c/|2", "b|http://b/|3"}));

    WhenModal([](QWidget* modal) {
        auto* dialog = dynamic_cast<TFormNewFav*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->bsSkinButtonOK->text(), "确定");
        EXPECT_EQ(dialog->bsSkinEditWebsiteName->text(), "c");
        dialog->bsSkinEditWebsiteName->setText("中文标题");
        dialog->bsSkinButtonOK->click();
    });
    // EditClick opens the edit dialog on the current row, c, now at row 1, prefilled with its
    // title.
    manager.EditClick();
    EXPECT_EQ(list->topLevelItem(1)->text(0), "中文标题");

    WhenModal([](QWidget* modal) {
        auto* dialog = dynamic_cast<TFormNewFav*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->bsSkinEditWebsiteName->setText("new");
        dialog->bsSkinEditWebsiteUrl->setText("http://new/");
        dialog->bsSkinButtonOK->click();
    });
    manager.NewClick();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // A new favorite goes to the end and becomes the current row.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(3));
    SaveShot(&manager, "favorites_manager.png");

    // Deleting the last row selects the new last one.
    manager.DelClick();
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"a|http://a/|1", "中文标题|http://c/|2", "b|http://b/|3"}));

    // The Delete key deletes too; Ctrl+Z brings deletions back, newest first, in their places.
    QApplication::setActiveWindow(&manager);
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(manager.bsSkinSpeedButtonUndo->isEnabled());
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Undo puts a back at row 0 and makes it current; the next undo restores the earlier deleted
    // new row, with its 65535 ranking, at the end.
    EXPECT_EQ(list->currentItem()->text(0), "a");
    manager.UndoClick();  // the "new" one deleted before
    EXPECT_EQ(Stored(), (std::vector<std::string>{"a|http://a/|1", "中文标题|http://c/|2",
                                                  "b|http://b/|3", "new|http://new/|65535"}));
    EXPECT_FALSE(manager.bsSkinSpeedButtonUndo->isEnabled());
    manager.UndoClick();  // nothing left: nothing happens
    EXPECT_EQ(list->topLevelItemCount(), 4);

    // With the database closed deletion fails, a message says so and the row stays in the list.
    db.Close();
    QString message;
    AnswerMessage(&message);
    manager.DelClick();
    EXPECT_EQ(message, "删除失败！");
    EXPECT_EQ(list->topLevelItemCount(), 4);
}

TEST_F(FavoritesWindowsTest, ImportReportsAndExportWritesTheFile) {
    TFormImportExportFav window(nullptr, favorites);
    int imported = 0;
    window.Imported = [&imported] { ++imported; };
    // ChooseOpenFile is swapped for a lambda so no file dialog opens; the fixture file yields four
    // new favorites.
    window.ChooseOpenFile = [] {
        return QStringLiteral(SKR_TEST_FIXTURES "firefox_bookmarks.html");
    };
    window.show();
    QString message;
    AnswerMessage(&message);
    window.ImportClick();
    // Polls until the report box has been answered before checking it.
    ASSERT_TRUE(WaitUntil([&] { return !message.isEmpty(); }));
    EXPECT_TRUE(message.startsWith("收藏夹导入成功！")) << message.toStdString();
    EXPECT_TRUE(message.contains("新增 4 个")) << message.toStdString();
    EXPECT_EQ(imported, 1);
    // A successful import calls Imported once and hides the window.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Stored().size(), 4u);

    // A file without a single favorite says so and keeps the window open.
    dir.WriteFile("notes.html", "<html><body><p>Just a page.</p></body></html>");
    window.ChooseOpenFile = [this] { return QString::fromStdString(dir.File("notes.html")); };
    window.show();
    message.clear();
    AnswerMessage(&message);
    window.ImportClick();
    ASSERT_TRUE(WaitUntil([&] { return !message.isEmpty(); }));
    EXPECT_TRUE(message.contains("没有找到任何收藏")) << message.toStdString();
    // Finding nothing keeps the window open and does not call Imported.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(imported, 1);
    SaveShot(&window, "favorites_import_export.png");

    window.ChooseSaveFile = [this] { return QString::fromStdString(dir.File("out.html")); };
    message.clear();
    AnswerMessage(&message);
    window.ExportClick();
    EXPECT_EQ(message, "收藏夹导出成功！");
    // The exported file holds the imported addresses; a path inside a missing folder makes the
    // export fail with a message.
    EXPECT_NE(dir.ReadFile("out.html").find("www.example.com"), std::string::npos);
    window.ChooseSaveFile = [this] { return QString::fromStdString(dir.File("no/such/out.html")); };
    window.show();
    AnswerMessage(&message);
    window.ExportClick();
    EXPECT_EQ(message, "收藏夹导出失败！");
}

TEST_F(FavoritesWindowsTest, ManagerTreeMovesFavoritesIntoFoldersAndMakesFolders) {
    ASSERT_TRUE(favorites.Add("甲", "http://a.example/", TFavorites::kUserRanking));
    ASSERT_TRUE(favorites.AddFolder("工作"));
    const std::string work = std::to_string(db.LastInsertId());
    ASSERT_TRUE(favorites.Add("乙", "http://b.example/", TFavorites::kUserRanking, work));
    TFormManageFav manager(nullptr, favorites, db, [](const std::string&) { return QIcon(); });
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    TFavoritesTree* tree = manager.bsSkinListView1;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* folder = tree->topLevelItem(1);
    EXPECT_TRUE(TFavoritesTree::IsFolder(folder));
    ASSERT_EQ(folder->childCount(), 1);

    // "移动到" lists the bar and every folder; "甲" goes into "工作".
    tree->setCurrentItem(tree->topLevelItem(0));
    QMenu* moveTo = manager.bsSkinSpeedButtonMoveTo->menu();
    emit moveTo->aboutToShow();
    // With a favorite current the menu offers the top level and the one folder. Triggering the
    // folder moves 甲 into it as its last child with ranking 2, and the folder's own row reads
    // ranking 1.
    ASSERT_EQ(moveTo->actions().size(), 2);
    EXPECT_EQ(moveTo->actions()[1]->text().trimmed(), "工作");
    moveTo->actions()[1]->trigger();
    EXPECT_EQ(folder->childCount(), 2);
    EXPECT_TRUE(manager.Changed);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"工作/||1", "工作/乙|http://b.example/|1",
                                                  "工作/甲|http://a.example/|2"}));
    // A folder is never offered as a place inside itself.
    tree->setCurrentItem(folder);
    emit moveTo->aboutToShow();
    // With the folder current only the top level is offered, and MoveInto refuses this pairing of
    // the folder with its own child.
    EXPECT_EQ(moveTo->actions().size(), 1);
    EXPECT_FALSE(tree->MoveInto(folder, folder->child(0)));
    // Favorites take no drops; folders and the top do.
    EXPECT_FALSE(folder->child(0)->flags() & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(folder->flags() & Qt::ItemIsDropEnabled);

    // A new folder goes into the current folder; a new favorite into the current favorite's.
    tree->setCurrentItem(folder->child(0));
    WhenModal([](QWidget* modal) {
        auto* dialog = dynamic_cast<TFormFolderName*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->EditFolderName->setText(QStringLiteral("项目"));
        dialog->bsSkinButtonOK->click();
    });
    manager.NewFolderClick();
    ASSERT_EQ(folder->childCount(), 3);
    QTreeWidgetItem* project = tree->currentItem();
    EXPECT_EQ(project->text(0), "项目");
    WhenModal([](QWidget* modal) {
        auto* dialog = dynamic_cast<TFormNewFav*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->bsSkinEditWebsiteName->setText(QStringLiteral("丙"));
        dialog->bsSkinEditWebsiteUrl->setText(QStringLiteral("http://c.example/"));
        dialog->bsSkinButtonOK->click();
    });
    // With the new folder current, the new favorite goes inside it.
    manager.NewClick();
    EXPECT_EQ(project->childCount(), 1);
    tree->expandAll();
    SaveShot(&manager, "favorites_manager_tree.png");

    // Moving stays among the folder's rows.
    tree->setCurrentItem(project);
    // From index 2, two moves reach the top and the third does nothing. Rankings are renumbered
    // within each folder: 项目 1, 乙 2, 甲 3, while 丙 keeps 1 inside 项目.
    manager.MoveClick(-1);
    manager.MoveClick(-1);
    manager.MoveClick(-1);
    EXPECT_EQ(folder->indexOfChild(project), 0);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"工作/||1", "工作/项目/||1",
                                                  "工作/项目/丙|http://c.example/|1",
                                                  "工作/乙|http://b.example/|2",
                                                  "工作/甲|http://a.example/|3"}));

    // Deleting a folder with content asks first, then takes it all; Ctrl+Z brings it back.
    tree->setCurrentItem(folder);
    QString question;
    WhenModal([&question](QWidget* modal) {
        question = qobject_cast<QMessageBox*>(modal)->text();
        EXPECT_TRUE(ClickButton(modal, QStringLiteral("是")));
    });
    // One Yes removes the folder and all four rows beneath it; a single undo restores all five and
    // makes the folder current.
    manager.DelClick();
    EXPECT_TRUE(question.contains(QStringLiteral("“工作”"))) << question.toStdString();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(Stored().empty());
    manager.UndoClick();
    EXPECT_EQ(Stored().size(), 5u);
    EXPECT_EQ(tree->currentItem()->text(0), "工作");

    // What the manager stored is what the next start shows.
    TFavorites reopened(db);
    EXPECT_EQ(FavoriteRows(reopened).size(), 5u);
}
