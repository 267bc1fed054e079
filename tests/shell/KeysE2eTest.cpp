// The browser's keys typed on the real keyboard path (XTEST through the X server, into the
// page that has the focus) with both real engines, and the boss key grabbed from the desktop.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include "E2eFixture.h"
#include "XInput.h"
#include "common/Messages.h"
#include "common/ui/TQtMessageTarget.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/TBossKey.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/page/TFindInPage.h"
#include "store/TConfig.h"
#include "tools/ui/TFormFindWebPage.h"

namespace {

// Types keys through the X server, as on a real keyboard: to whatever has the focus, a page
// of another process included.
QString windowId;
void Type(const char* keys) {
    XInput::Keys(QString::fromLatin1(keys));
}

// Keys pressed on the keyboard, for whoever holds them on the desktop.
void PressOnDesktop(const char* keys) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QString::fromLatin1(keys)});
}

class KeysE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {
protected:
    void AddRoutes(httplib::Server& r) override {
        // A field that has the focus as the page loads, and names its text in the title.
        r.Get("/field", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                Page("Field", "<input autofocus oninput=\"document.title=this.value\">"),
                "text/html; charset=utf-8");
        });
        // A page that names the width it is laid out at, which the zoom divides.
        r.Get("/zoom", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("zoom",
                                 "<script>setInterval(function(){document.title='w='+"
                                 "window.innerWidth;},50);</script>"),
                            "text/html; charset=utf-8");
        });
        r.Get("/alerts", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("Alerts",
                                 "<script>for (var i = 1; i <= 50; ++i) alert('第' + "
                                 "i + '次');document.title = 'done';</script>"),
                            "text/html; charset=utf-8");
        });
    }
    int Hits(const std::string& path) {
        int n = 0;
        for (const std::string& p : Served()) n += p == path;
        return n;
    }
    // The page's engine has the keyboard focus: the user clicked into an empty part of it.
    static void FocusPage(TFormMain& w) {
        w.activateWindow();
        w.raise();
        QApplication::setActiveWindow(&w);
        windowId = QString::number(w.winId());
        TEngineView* view = w.Tabs().CurrentTab()->Shown();
        ASSERT_TRUE(XInput::PageReady(view));
        XInput::Click(view->Widget(),
                      QPoint(view->Widget()->width() / 2, view->Widget()->height() - 30));
    }
    // The zoom the page is shown at: the width of its view over the width it is laid out at.
    static double ZoomOf(TFormMain& w) {
        const QString title = w.windowTitle().section(QLatin1Char(' '), 0, 0);
        const int laidOut = title.startsWith(QStringLiteral("w=")) ? title.mid(2).toInt() : 0;
        return laidOut > 0 ? double(w.Tabs().CurrentTab()->Shown()->Widget()->width()) / laidOut
                           : 0;
    }
};

}  // namespace

TEST_P(KeysE2eTest, KeysTypedIntoThePageWorkTheBrowser) {
    auto w = Start();
    w->OpenInNewTab(base + "/zoom", GetParam());
    ASSERT_TRUE(WaitUntil([&] { return w->windowTitle().startsWith(QStringLiteral("w=")); }));
    FocusPage(*w);

    Type("ctrl+plus");
    ASSERT_TRUE(WaitUntil([&] { return w->Frame()->LabelScale->text() == "110%"; }));
    EXPECT_TRUE(WaitUntil([&] { return qAbs(ZoomOf(*w) - 1.1) < 0.01; })) << ZoomOf(*w);
    Type("ctrl+0");
    ASSERT_TRUE(WaitUntil([&] { return w->Frame()->LabelScale->text() == "100%"; }));
    EXPECT_TRUE(WaitUntil([&] { return qAbs(ZoomOf(*w) - 1.0) < 0.01; })) << ZoomOf(*w);

    // One notch of the wheel with Ctrl held over the page is one step, in both directions.
    const QPoint over = w->Tabs().CurrentTab()->Shown()->Widget()->mapToGlobal(QPoint(60, 60));
    const auto notch = [&](const char* button, const char* label) {
        XInput::Xdotool(
            {QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y()),
             QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
             QString::fromLatin1(button), QStringLiteral("keyup"), QStringLiteral("ctrl")});
        EXPECT_TRUE(WaitUntil(
            [&] { return w->Frame()->LabelScale->text() == QString::fromLatin1(label); }, 5000))
            << label;
    };
    notch("4", "110%");
    notch("5", "100%");
    notch("5", "90%");
    FocusPage(*w);
    Type("ctrl+0");
    ASSERT_TRUE(WaitUntil([&] { return w->Frame()->LabelScale->text() == "100%"; }));

    const int before = Hits("/zoom");
    Type("F5");
    EXPECT_TRUE(WaitUntil([&] { return Hits("/zoom") == before + 1; })) << Hits("/zoom") - before;
    ASSERT_TRUE(WaitUntil([&] { return w->windowTitle().startsWith(QStringLiteral("w=")); }));

    // F12 docks the engine's developer tools below the page, and closes them again.
    FocusPage(*w);
    Type("F12");
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().CurrentTab()->DevTools != nullptr; }));
    WaitUntil([] { return false; }, 800);
    if (GetParam() == 1) SaveShot(w->grab().toImage(), "devtools_compatibility.png");
    FocusPage(*w);
    Type("F12");
    EXPECT_TRUE(WaitUntil([&] { return w->Tabs().CurrentTab()->DevTools == nullptr; }));

    // Ctrl+F opens the find window; what is typed there is found, F3 goes on from the page.
    FocusPage(*w);
    Type("ctrl+f");
    ASSERT_TRUE(WaitUntil([&] { return w->FindInPage()->Window() != nullptr; }));
    TFormFindWebPage* window = w->FindInPage()->Window();
    window->bsSkinEditText->setText(QStringLiteral("zoom"));
    Type("Return");
    FocusPage(*w);
    Type("F3");
    WaitUntil([] { return false; }, 600);
    EXPECT_TRUE(window->LabelResult->text().isEmpty());  // found
    if (GetParam() == 1) SaveShot(w->grab().toImage(), "find_with_keys_compatibility.png");

    // Ctrl+T opens a tab in front, and what is typed next is its address; Ctrl+W closes it.
    const int pages = w->Tabs().PageCount();
    const int shown = w->Tabs().ActivePageIndex();
    Type("ctrl+t");
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 1; }));
    EXPECT_TRUE(WaitUntil([&] { return w->Tabs().ActivePageIndex() == pages - 1; }));
    XInput::Type(QString::fromStdString(base + "/a"));
    Type("Return");
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    Type("ctrl+w");
    EXPECT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages; }));
    EXPECT_EQ(w->Tabs().ActivePageIndex(), shown);
}

TEST_P(KeysE2eTest, AClickIntoTheAddressFieldOfAnInactiveWindowKeepsTheFocusThere) {
    auto w = Start();
    w->OpenInNewTab(base + "/field", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Field")));
    FocusPage(*w);
    // Without a window manager a click into an inactive window comes first, and the window is
    // activated after it.
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(w->isActiveWindow());
    QLineEdit* field = w->Frame()->EditUrl;
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, field->height() / 2));
    QApplication::setActiveWindow(w.get());
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(field->hasFocus());
    QProcess::execute(
        QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--window"), windowId, QStringLiteral("typed")});
    EXPECT_TRUE(WaitUntil([&] { return field->text().contains(QStringLiteral("typed")); }, 3000))
        << field->text().toStdString();
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("Field - Quillmere 1.0"));  // nothing went to the page
}

TEST_P(KeysE2eTest, APageThatKeepsAskingClosesOnCtrlW) {
    auto w = Start();
    const int pages = w->Tabs().PageCount();
    const int shown = w->Tabs().ActivePageIndex();
    int boxes = 0;
    WhenTabDialog([&](QWidget* box) {
        ++boxes;
        ClickButton(box, QStringLiteral("确定"));
        // The second box offers to silence the page; the user closes the tab instead.
        WhenTabDialog([&](QWidget*) {
            ++boxes;
            FocusPage(*w);
            Type("ctrl+w");
        });
    });
    w->OpenInNewTab(base + "/alerts", GetParam());
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages; }, 30000));
    EXPECT_EQ(w->Tabs().ActivePageIndex(), shown);
    EXPECT_EQ(boxes, 2);
    // The page asked nothing more on its way out.
    WaitUntil([] { return false; }, 500);
    for (QWidget* box : w->findChildren<QWidget*>(QStringLiteral("TabDialog")))
        EXPECT_FALSE(box->isVisible());
}

INSTANTIATE_TEST_SUITE_P(BothEngines, KeysE2eTest, ::testing::Values(0, 1), EngineName);

TEST_F(KeysE2eTest, TheBossKeyHidesEveryWindowAndShowsThemAgain) {
    auto w = Start();
    w->OpenInNewTab(base + "/a", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->Services().Config()->BossKeyEnabled = true;
    w->Services().Config()->BossKey = 0x4000 | 0x8000 | 'B';  // Ctrl+Alt+B
    TQtMessageTarget(w.get()).Post(WM_BOSS_KEY_CHANGED);
    QCoreApplication::sendPostedEvents();  // the key is taken before it is pressed
    ASSERT_TRUE(w->Services().BossKey().Error().isEmpty());
    PressOnDesktop("ctrl+alt+b");
    ASSERT_TRUE(WaitUntil([&] { return !w->isVisible(); }));
    EXPECT_TRUE(w->Services().BossKey().Hidden());
    QTest::qWait(400);
    PressOnDesktop("ctrl+alt+b");
    EXPECT_TRUE(WaitUntil([&] { return w->isVisible(); }));

    // Another program holds a key: the user is told, the browser goes on.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(other);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* f9 = xcb_key_symbols_get_keycode(symbols, 0xFFC6);  // the key symbol F9
    ASSERT_NE(f9, nullptr);
    xcb_grab_key(other, 1, root, XCB_MOD_MASK_CONTROL, f9[0], XCB_GRAB_MODE_ASYNC,
                 XCB_GRAB_MODE_ASYNC);
    free(f9);
    xcb_key_symbols_free(symbols);
    // A round trip: the grab is in place before the browser asks for the key.
    free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    w->Services().Config()->BossKey = 0x4000 | 0x78;  // Ctrl+F9
    TQtMessageTarget(w.get()).Post(WM_BOSS_KEY_CHANGED);
    ASSERT_TRUE(WaitUntil([&] { return !w->Services().BossKey().Error().isEmpty(); }));
    EXPECT_TRUE(w->Services().BossKey().Error().contains(QStringLiteral("已被其他程序占用")));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible()) box = b;
        return box != nullptr;
    }));
    SaveShot(box, "boss_key_taken.png");
    box->close();
    xcb_disconnect(other);
}

TEST_F(KeysE2eTest, TheBrowserMenuOpensUnderItsButton) {
    auto w = Start();
    w->OpenInNewTab(base + "/a", 1);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    QMenu* menu = w->BrowserMenu()->Menu();
    // The menu runs its own loop: it is photographed and closed from within it.
    bool shown = false;
    QTimer::singleShot(500, menu, [&] {
        shown = menu->isVisible();
        // The window with the open menu over it, as the user sees it.
        QImage shot = w->grab().toImage();
        QPainter painter(&shot);
        painter.drawImage(menu->pos() - w->mapToGlobal(QPoint()), menu->grab().toImage());
        painter.end();
        SaveShot(shot, "browser_menu.png");
        menu->close();
    });
    w->Frame()->bsSkinSpeedButtonMenu->click();
    EXPECT_TRUE(shown);
}
