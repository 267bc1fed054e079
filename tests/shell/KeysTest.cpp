// The browser's keys: the key table as plain logic, then keys pressed in the main window over
// the scripted engine.
#include <QAccessible>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

#include "ScriptedShellFixture.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/KeyTable.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/page/TFindInPage.h"
#include "store/TConfig.h"
#include "tools/ui/TFormFindWebPage.h"

using KeyTable::TCommand;

// Each row becomes a KeyTable::TKey and goes through Lookup, and the test checks three results:
// the command, whether the key is kept from the page, and the tab number. C, S, A and N are short
// names for the modifier flags so that each row fits on one line.
TEST(KeyTableTest, KeysAndStatesGiveTheirCommands) {
    constexpr auto C = Qt::ControlModifier;
    constexpr auto S = Qt::ShiftModifier;
    constexpr auto A = Qt::AltModifier;
    constexpr auto N = Qt::NoModifier;
    // press is true for a key press and false for a release. tab is non-zero only for SelectTab
    // rows. Rows that give seven values leave lastPressed at its default of 0; only the
    // Alt-release rows set it, to the key pressed just before.
    struct TCase {
        bool press;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool inTextField;
        TCommand command;
        bool consume;
        int tab;
        int lastPressed = 0;
    };
    // Some chords have separate press and release rows. For F3 and Ctrl+2 the press is kept but
    // has no command, and the release carries the command; Ctrl+2 released gives SelectTab with
    // tab 2. Esc is the other way round: Stop comes on the release, and consume is false for both
    // press and release, so the page still sees Esc. Three chords give ZoomIn: Ctrl+Shift+Plus,
    // Ctrl+Equal and Ctrl+keypad Plus.
    const TCase cases[] = {
        {true, Qt::Key_T, C, false, TCommand::NewTab, true, 0},
        {true, Qt::Key_T, C | S, false, TCommand::ReopenTab, true, 0},
        {true, Qt::Key_W, C, true, TCommand::CloseTab, true, 0},
        {true, Qt::Key_H, C, false, TCommand::History, true, 0},
        {true, Qt::Key_0, C, false, TCommand::ZoomRestore, true, 0},
        {true, Qt::Key_Plus, C | S, false, TCommand::ZoomIn, true, 0},
        {true, Qt::Key_Equal, C, false, TCommand::ZoomIn, true, 0},
        {true, Qt::Key_Plus, C | Qt::KeypadModifier, false, TCommand::ZoomIn, true, 0},
        {true, Qt::Key_Minus, C, false, TCommand::ZoomOut, true, 0},
        {true, Qt::Key_Tab, C, false, TCommand::NextTab, true, 0},
        {true, Qt::Key_Backtab, C | S, false, TCommand::PreviousTab, true, 0},
        {true, Qt::Key_R, C, false, TCommand::Reload, true, 0},
        {true, Qt::Key_F5, N, true, TCommand::Reload, true, 0},
        {true, Qt::Key_F, C, false, TCommand::Find, true, 0},
        {true, Qt::Key_D, C, false, TCommand::AddFavorite, true, 0},
        {true, Qt::Key_M, C, false, TCommand::ManageFavorites, true, 0},
        {true, Qt::Key_B, C, false, TCommand::ToggleFavoritesBar, true, 0},
        {true, Qt::Key_N, C, false, TCommand::NewWindow, true, 0},
        // Shift+Delete clears browsing data, except in a text field, where it deletes.
        {true, Qt::Key_Delete, S, false, TCommand::ClearData, true, 0},
        {true, Qt::Key_Delete, S, true, TCommand::None, false, 0},
        {true, Qt::Key_Delete, C | S, true, TCommand::ClearData, true, 0},
        {true, Qt::Key_Left, A, false, TCommand::Back, true, 0},
        {true, Qt::Key_Right, A, false, TCommand::Forward, true, 0},
        {true, Qt::Key_Home, A, false, TCommand::HomeInNewTab, true, 0},
        {true, Qt::Key_D, A, false, TCommand::FocusAddress, true, 0},
        {true, Qt::Key_T, A, false, TCommand::Translator, true, 0},
        // AltGr (Ctrl+Alt) types characters; plain letters and Enter are the field's.
        {true, Qt::Key_T, C | A, false, TCommand::None, false, 0},
        {true, Qt::Key_T, N, true, TCommand::None, false, 0},
        {true, Qt::Key_Return, C, true, TCommand::None, false, 0},
        // These act on the release; the press is kept from the page all the same.
        {true, Qt::Key_F3, N, false, TCommand::None, true, 0},
        {true, Qt::Key_2, C, false, TCommand::None, true, 0},
        {false, Qt::Key_F3, N, false, TCommand::FindNext, true, 0},
        {false, Qt::Key_F3, S, false, TCommand::FindPrevious, true, 0},
        {false, Qt::Key_F12, N, false, TCommand::DevTools, true, 0},
        {false, Qt::Key_2, C, false, TCommand::SelectTab, true, 2},
        {false, Qt::Key_9, C, false, TCommand::SelectTab, true, 9},
        // Esc stops the page and the find, and still reaches the page.
        {false, Qt::Key_Escape, N, false, TCommand::Stop, false, 0},
        {true, Qt::Key_Escape, N, false, TCommand::None, false, 0},
        // Releases of press commands do nothing.
        {false, Qt::Key_T, C, false, TCommand::None, false, 0},
        // F10, and Alt pressed and released alone, open the browser menu; Alt released after
        // another key was one of its combinations.
        {true, Qt::Key_F10, N, true, TCommand::BrowserMenu, true, 0},
        {false, Qt::Key_Alt, A, false, TCommand::BrowserMenu, true, 0, Qt::Key_Alt},
        {false, Qt::Key_Alt, A, false, TCommand::None, false, 0, Qt::Key_D},
        {false, Qt::Key_Alt, A, false, TCommand::None, false, 0, 0},
        {false, Qt::Key_Alt, C | A, false, TCommand::None, false, 0, Qt::Key_Alt},
    };
    // Each case gets a fresh TKey, so no state carries over between rows. lastPressed is the only
    // memory Lookup sees, and it comes from the row.
    for (const TCase& c : cases) {
        KeyTable::TKey key;
        key.press = c.press;
        key.key = c.key;
        key.modifiers = c.modifiers;
        key.inTextField = c.inTextField;
        key.lastPressed = c.lastPressed;
        const KeyTable::TAction action = KeyTable::Lookup(key);
        // Several rows share a key and modifiers, so each failure message gives the chord text
        // together with press or release.
        const QString what =
            QKeySequence(c.key | int(c.modifiers)).toString() + (c.press ? " press" : " release");
        EXPECT_EQ(action.command, c.command) << what.toStdString();
        EXPECT_EQ(action.consume, c.consume) << what.toStdString();
        EXPECT_EQ(action.tab, c.tab) << what.toStdString();
    }
}

// BrowserChords is a list of (key, modifiers) pairs. A sample of chords the browser handles must
// be in it. Chords the page must still receive must not be in it. Ctrl+5 is on the list even
// though Lookup is only tested with 2 and 9, so the digits in between count as well.
TEST(KeyTableTest, TheBrowsersChordsAreThoseItKeepsFromThePage) {
    const auto chords = KeyTable::BrowserChords();
    // The search compares the pair exactly, so Ctrl+T and Ctrl+Shift+T must be separate entries,
    // and the flags must match exactly.
    const auto has = [&](int key, Qt::KeyboardModifiers modifiers) {
        return std::find(chords.begin(), chords.end(), std::make_pair(key, modifiers)) !=
               chords.end();
    };
    // The first std::pair in each braced list sets the element type to pair<int,
    // Qt::KeyboardModifiers>, and the later braced entries convert to that type. This is why these
    // are declared as flags and not left as plain enum values.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    for (const auto& [key, modifiers] : {std::pair{int(Qt::Key_T), ctrl},
                                         {int(Qt::Key_T), ctrlShift},
                                         {int(Qt::Key_L), ctrl},
                                         {int(Qt::Key_W), ctrl},
                                         {int(Qt::Key_Tab), ctrl},
                                         {int(Qt::Key_5), ctrl},
                                         {int(Qt::Key_F5), Qt::NoModifier},
                                         {int(Qt::Key_F12), Qt::NoModifier},
                                         {int(Qt::Key_Left), Qt::AltModifier},
                                         {int(Qt::Key_Equal), ctrl}})
        EXPECT_TRUE(has(key, modifiers))
            << QKeySequence(key | int(modifiers)).toString().toStdString();
    // What the page keeps: typing, its own Esc, Ctrl+C and Ctrl+V, Shift+Tab.
    for (const auto& [key, modifiers] :
         {std::pair{int(Qt::Key_A), Qt::KeyboardModifiers()},
          {int(Qt::Key_Escape), Qt::KeyboardModifiers()},
          {int(Qt::Key_C), ctrl},
          {int(Qt::Key_V), ctrl},
          {int(Qt::Key_Tab), Qt::KeyboardModifiers(Qt::ShiftModifier)}})
        EXPECT_FALSE(has(key, modifiers))
            << QKeySequence(key | int(modifiers)).toString().toStdString();
}

// Tab pages run from 1 to pageCount − 2, because the first and last pages are not tabs. With 5
// pages, going forward from tab 3 wraps to tab 1 and going back from tab 1 wraps to tab 3. With 3
// pages there is only tab 1, so the next tab is tab 1 itself.
TEST(KeyTableTest, TabOrderWrapsRoundTheTabPages) {
    // Five pages: the parking page, tabs 1 … 3 and the spare page.
    EXPECT_EQ(KeyTable::TabAfter(1, 5, false), 2);
    EXPECT_EQ(KeyTable::TabAfter(3, 5, false), 1);
    EXPECT_EQ(KeyTable::TabAfter(1, 5, true), 3);
    EXPECT_EQ(KeyTable::TabAfter(2, 5, true), 1);
    EXPECT_EQ(KeyTable::TabAfter(1, 3, false), 1);  // one tab
    // TabOfDigit returns 0 when the digit has no tab. With 5 pages there are only three tabs, so 4
    // and 9 both give 0 and not the last tab.
    EXPECT_EQ(KeyTable::TabOfDigit(3, 5), 3);
    EXPECT_EQ(KeyTable::TabOfDigit(4, 5), 0);
    EXPECT_EQ(KeyTable::TabOfDigit(9, 5), 0);
}

namespace {

// The fixture adds helpers that send keys and the wheel straight to widgets in the started main
// window.
class KeysTest : public TFormMainTest {
protected:
    // The window is activated because QApplication has no focus widget unless its window is
    // active. Without that, hasFocus and the Tab walk through the bars would fail.
    std::unique_ptr<TFormMain> StartActive(std::vector<std::string> arguments) {
        auto w = Start(std::move(arguments));
        EXPECT_TRUE(Settled(*w));
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    // keyClick sends a press and then a release. This means commands that act on the release, such
    // as Ctrl+digit and F3, fire through this helper too.
    static void Press(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(to, static_cast<Qt::Key>(key), modifiers);
    }
    // The event is a Ctrl+wheel with a vertical angle delta. A delta of 120 is one notch of the
    // wheel, and the tests expect one notch to raise the zoom from 1.0 to 1.1. The local position
    // (5,5) is mapped to global coordinates so the two agree.
    static void Wheel(QWidget* over, int delta) {
        QWheelEvent wheel(QPointF(5, 5), over->mapToGlobal(QPoint(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        // sendEvent delivers the event at once, so the zoom can be read straight after this call.
        QApplication::sendEvent(over, &wheel);
    }
};

}  // namespace

// Each run has one page more than its tabs at each end: three URLs give 5 pages, with the tabs at
// indices 1 to 3.
TEST_F(KeysTest, TabKeysWalkTheTabsAndUpdateTheAddress) {
    auto w = StartActive({"http://one.test/", "http://two.test/", "http://three.test/"});
    // Tab 3 is made active first, so the next Ctrl+Tab has to wrap round to tab 1.
    w->Tabs().ActivatePage(3);
    Press(w.get(), Qt::Key_Tab, Qt::ControlModifier);  // the last wraps to the first
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 1);
    Press(w.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 3);
    Press(w.get(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 2);
    EXPECT_EQ(w->Frame()->EditUrl->text(), QStringLiteral("http://two.test/"));
    // Ctrl+9 goes to a ninth tab only when one exists, as TabOfDigit gives 0 here, so the active
    // tab stays 2.
    Press(w.get(), Qt::Key_9, Qt::ControlModifier);  // three tabs: nothing
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 2);

    // Ctrl+T opens the start page in a new tab, Ctrl+W closes it, Ctrl+Shift+T brings it back.
    Press(w.get(), Qt::Key_T, Qt::ControlModifier);
    // The new tab goes after the three existing tabs, at index 4, with the last page still after
    // it, which makes 6 pages.
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 6; }));
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 4);
    // Ctrl+W is pressed inside the address field on purpose: CloseTab applies even in a text
    // field.
    Press(w->Frame()->EditUrl, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 5; }));
    Press(w.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 6; }));

    // F5 reloads; Alt+D puts the focus on the whole address.
    ASSERT_TRUE(Settled(*w));
    TScriptedEngine* shown = Shown(*w);
    Press(w.get(), Qt::Key_F5);
    EXPECT_EQ(shown->reloads, 1);
    Press(w.get(), Qt::Key_D, Qt::AltModifier);
    // The selected text equals the whole text, which shows Alt+D selects the entire address and
    // does not just place the cursor.
    EXPECT_TRUE(w->Frame()->EditUrl->hasFocus());
    EXPECT_EQ(w->Frame()->EditUrl->selectedText(), w->Frame()->EditUrl->text());
}

// HotKeysDisabled is switched on and then off in the middle of the test. This checks that the flag
// is read on each event and covers both keys and Ctrl+wheel zoom.
TEST_F(KeysTest, AllKeysAndTheWheelZoomCanBeSwitchedOff) {
    auto w = StartActive({"http://one.test/"});
    w->Services().Config()->HotKeysDisabled = true;
    TScriptedEngine* shown = Shown(*w);
    Press(w.get(), Qt::Key_T, Qt::ControlModifier);
    Press(w.get(), Qt::Key_F5);
    Wheel(shown->Widget(), 120);
    // The short wait lets any queued work run. A count of 3 (one tab plus the two outer pages)
    // then shows that Ctrl+T really opened nothing.
    QTest::qWait(50);
    EXPECT_EQ(w->Tabs().PageCount(), 3);
    EXPECT_EQ(shown->reloads, 0);
    EXPECT_DOUBLE_EQ(shown->zoom, 1.0);
    w->Services().Config()->HotKeysDisabled = false;
    Wheel(shown->Widget(), 120);
    EXPECT_DOUBLE_EQ(shown->zoom, 1.1);
}

// Ctrl+F opens the find window, and its Next button records "next:find". Shift+F3 and Esc are then
// sent to the page widget itself, to prove the keys work from inside the page.
TEST_F(KeysTest, EscStopsTheFindAndF3RepeatsItFromThePage) {
    auto w = StartActive({"http://find.test/"});
    Press(w.get(), Qt::Key_F, Qt::ControlModifier);
    TFormFindWebPage* window = w->FindInPage()->Window();
    ASSERT_NE(window, nullptr);
    window->bsSkinEditText->setText(QStringLiteral("find"));
    window->bsSkinButtonNext->click();
    // From the page itself, not only from the window around it.
    QWidget* page = Shown(*w)->Widget();
    Press(page, Qt::Key_F3, Qt::ShiftModifier);
    Press(page, Qt::Key_Escape);
    // Deferred deletions are flushed on every check. This way a find window that has been
    // scheduled for deletion is really gone before Window() is asked.
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w->FindInPage()->Window();
    }));
    // The engine logs the find calls in order, so the order of next, previous and stop is checked
    // as well.
    EXPECT_EQ(Shown(*w)->finds, (std::vector<std::string>{"next:find", "previous:find", "stop"}));
}

// The menu is flattened to one string joined with '|', with "-" for each separator, so a failure
// shows the whole list at once. Only items with a key show it, after a tab character.
TEST_F(KeysTest, TheBrowserMenuListsItsCommandsWithTheirKeys) {
    auto w = StartActive({"http://one.test/"});
    QStringList items;
    for (QAction* action : w->BrowserMenu()->Menu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    const QStringList expected = {"新建标签\tCtrl+T",
                                  "新建窗口\tCtrl+N",
                                  "-",
                                  "保存网页",
                                  "保存网页为图片（请切换到IE内核）",
                                  "-",
                                  "打印",
                                  "-",
                                  "收藏",
                                  "-",
                                  "页面缩放",
                                  "编码",
                                  "-",
                                  "换肤",
                                  "当前网页查找...\tCtrl+F",
                                  "-",
                                  "下载管理...",
                                  "清除浏览痕迹...\tCtrl+Shift+Del",
                                  "浏览历史管理...\tCtrl+H",
                                  "开发人员工具\tF12",
                                  "-",
                                  "Internet 选项",
                                  "选项",
                                  "-",
                                  "官网",
                                  "贴吧",
                                  "-",
                                  "关于..."};
    EXPECT_EQ(items.join('|').toStdString(), expected.join('|').toStdString());
}

// QMenu runs its own event loop while it is open, which blocks keys() until it closes. A timer
// that checks every 20 ms is therefore the only way to see the menu and close it. If the menu
// never becomes visible within 2000 ms, opened stays false.
TEST_F(KeysTest, TheKeyboardReachesTheMenuAndEveryToolButton) {
    auto w = StartActive({"http://one.test/"});
    QMenu* menu = w->BrowserMenu()->Menu();
    // The menu runs a loop of its own: a timer sees it open and closes it.
    const auto menuOpensOn = [menu](const std::function<void()>& keys) {
        bool opened = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [menu, &opened] {
            if (!menu->isVisible()) return;
            opened = true;
            menu->close();
        });
        watch.start(20);
        keys();
        WaitUntil([&opened] { return opened; }, 2000);
        return opened;
    };
    QWidget* field = w->Frame()->EditUrl;
    field->setFocus();
    // The focus is in the address field: F10 opens the menu even from a text field.
    EXPECT_TRUE(menuOpensOn([&] { Press(field, Qt::Key_F10); })) << "F10";
    // One event a key, as the X server sends them (QTest adds presses of the modifiers).
    const auto send = [field](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(field, &event);
    };
    EXPECT_TRUE(menuOpensOn([&] {
        send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    })) << "Alt alone";
    // Here Left comes between the Alt press and the Alt release, so the Alt release counts as part
    // of a combination and no menu opens.
    EXPECT_FALSE(menuOpensOn([&] {
        send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        send(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
        send(QEvent::KeyRelease, Qt::Key_Left, Qt::AltModifier);
        send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    })) << "Alt+Left";

    // Tab from the address field walks through every button of the bars, and each says in
    // words what it does.
    QSet<QWidget*> reached;
    field->setFocus();
    // At most 80 Tab presses are made, because the focus loops back round forever. The walk also
    // stops if no widget holds the focus.
    for (int i = 0; i < 80 && QApplication::focusWidget(); ++i) {
        reached.insert(QApplication::focusWidget());
        Press(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* bar : {w->Frame()->bsSkinPanelTool, w->Frame()->bsSkinPanelMenu,
                         w->Frame()->PanelSearch, w->Frame()->bsSkinPanelExtTool}) {
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            // Back and Forward without history are disabled, and skipped as they should be.
            if (!button->isVisibleTo(w.get()) || !button->isEnabled()) continue;
            EXPECT_TRUE(reached.contains(button)) << button->objectName().toStdString();
        }
    }
    for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(w.get())) continue;
        // A button passes only if its accessible name contains at least one letter. An empty name,
        // a name with no letters, or no accessible interface at all makes it fail.
        QAccessibleInterface* about = QAccessible::queryAccessibleInterface(button);
        const QString name = about ? about->text(QAccessible::Name) : QString();
        EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); }))
            << button->objectName().toStdString() << " is called \"" << name.toStdString() << "\"";
    }
}
