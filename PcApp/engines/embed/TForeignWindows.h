#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

class QWidget;
class TForeignView;

// What makes windows of other processes behave as parts of the browser's windows, for every
// TForeignView of the program:
// - A click into a page gives it the keyboard: the browser's window holds a synchronous grab of
//   the buttons on each page's container, takes the press, focuses the page and lets the press
//   go on to it. A reparented window is no window manager's client, so nobody else would.
// - The keyboard goes back to the browser's window when one of its own controls is clicked.
//   X gives keys to the window under the pointer when the focus is on one of its ancestors,
//   and a page's process may select keys whether its page has the focus or not: so the
//   browser's controls take the keyboard through a window of their own that holds no page (an
//   input-only child of the browser's window, whose keys go on to its parent). A page that
//   takes the keyboard by itself (its process activating its window) gives it back.
// - The browser's keys (the key table) reach the browser while a page has the keyboard: they
//   are grabbed on each browser window that shows pages.
// - The wheel with Ctrl held over a page zooms the tab: it reaches the browser as a wheel
//   turned over the page's container, and never the page.
// - After the browser's window moves, each page hears where it is now (a moved parent tells
//   its children nothing), or its menus open in the wrong place.
class TForeignWindows : public QObject, private QAbstractNativeEventFilter {
public:
    static TForeignWindows& Instance();

    // A widget the browser shows over the page area (a dialog over a tab, a list under the
    // address field, a bar): a window of its own, so that it stacks above the pages' windows.
    static void FloatAbovePages(QWidget* widget);

    // The browser's keys, as Qt keys and modifiers, and whether they are on now (they are
    // kept to the browser only while they are).
    void SetBrowserKeys(std::vector<std::pair<int, Qt::KeyboardModifiers>> keys,
                        std::function<bool()> enabled);

    void Add(TForeignView* view);
    void Remove(TForeignView* view);
    // The view's window sits in its container now.
    void Placed(TForeignView* view);
    // Puts the X focus where Qt's focus is: the page whose container has it, or the browser's
    // window.
    void ApplyFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

private:
    TForeignWindows();
    TForeignView* ViewOfContainer(xcb_window_t window) const;
    bool HasViews(const QWidget* topLevel) const;
    void Watch(QWidget* topLevel);
    void GrabKeys(QWidget* topLevel, bool grab);
    void TellPosition(QWidget* topLevel);
    // The window that takes the keyboard for the browser's own controls in that window.
    xcb_window_t KeysWindow(QWidget* topLevel);
    TForeignView* ViewOfWindow(xcb_window_t window) const;
    // The keyboard is nobody's (its window went, or was moved into the browser's).
    static bool FocusLost();
    // The time to set the focus at.
    static unsigned long FocusTime();
    // A page took the keyboard, or lost it to nobody, while the browser did not give it: it goes
    // back where the browser has it.
    void PageTookFocus(TForeignView* view);

    std::set<TForeignView*> views_;
    // The browser's windows that show pages.
    std::set<QWidget*> watched_;
    std::set<QWidget*> grabbed_;
    // Per browser window: its window id then, and its keys window.
    std::map<QWidget*, std::pair<xcb_window_t, xcb_window_t>> keysWindows_;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys_;
    std::function<bool()> keysEnabled_;
};
