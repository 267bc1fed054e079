#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <functional>

#include "shell/chrome/KeyTable.h"

class QKeyEvent;
class QWheelEvent;
class TAddressSuggestions;
class TBrowserServices;
class TClosedTabs;
class TDataWindows;
class TFavoritesCommands;
class TFindInPage;
class TTabsModel;
class TToolsBar;
class TWindowCommands;
class TZoom;

// The browser's keys and Ctrl+wheel in every window of the program, as one application-wide
// filter: it sees a key before the page or the focused field does, runs the key table's command
// and keeps the browser's own combinations from the page. Off while "禁用所有快捷键" is on, while
// the window closes, and while a dialog or a menu has the keyboard.
class THotKeys : public QObject, private QAbstractNativeEventFilter {
public:
    // The window's parts whose commands the keys run; they outlive the keys.
    struct TParts {
        TZoom& zoom;
        TDataWindows& data;
        TFindInPage& find;
        TClosedTabs& closed;
        TAddressSuggestions& suggestions;
        TToolsBar& tools;
        // nullptr until the favorites are open.
        std::function<TFavoritesCommands*()> favorites;
    };
    THotKeys(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services, TParts parts);
    ~THotKeys() override;

    void Run(const KeyTable::TAction& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keys the X server hands to a grab (the boss key, a desktop-wide shortcut) never become
    // key events of a window; seeing them here keeps Alt+<grabbed key> from counting as Alt
    // alone.
    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

private:
    bool Active() const;
    bool Key(QKeyEvent* event);
    bool Wheel(QObject* watched, QWheelEvent* event);
    void FocusAddress();

    TWindowCommands& window_;
    TTabsModel& tabs_;
    TBrowserServices& services_;
    TParts parts_;
    // A key the page ignores travels on to its parents and passes here again.
    const QEvent* lastEvent_ = nullptr;
    static constexpr int kWheelNotch = 120;
    int wheelTurned_ = 0;  // Ctrl+wheel turned since the last zoom step
    int lastPressed_ = 0;  // the key pressed last; 0 after a mouse click
    QPointer<QObject> lastTarget_;
};
