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
//   (X gives keys to the window under the pointer when the focus is on one of its ancestors:
//   a page's process selects keys only while its page has the focus, so that they go on to
//   the browser's window then.)
// - The browser's keys (the key table) reach the browser while a page has the keyboard: they
//   are grabbed on each browser window that shows pages.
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

    std::set<TForeignView*> views_;
    // The browser's windows that show pages.
    std::set<QWidget*> watched_;
    std::set<QWidget*> grabbed_;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys_;
    std::function<bool()> keysEnabled_;
};
