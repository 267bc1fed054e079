/*
 * Grabs one key combination on the X11 root window, so its press reaches the program whichever
 * application has focus, and toggles the program's top-level windows between hidden and shown.
 * Register drops any earlier grab and then grabs the key once per lock mask. While keycode_ is
 * nonzero, nativeEventFilter watches raw xcb events for that key and calls Toggle. Toggle keeps
 * the windows it hid as QPointers, so windows destroyed meanwhile are skipped when showing.
 */
#include "shell/chrome/TBossKey.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QDateTime>
#include <QX11Info>

#include "engines/embed/X11Keys.h"
#include "store/ui/BossKeyCodec.h"

using X11Keys::kLocks;
using X11Keys::kRelevant;

TBossKey::TBossKey() {
    // The filter lives as long as the object; the destructor ungrabs before removing it.
    qApp->installNativeEventFilter(this);
}

TBossKey::~TBossKey() {
    Unregister();
    qApp->removeNativeEventFilter(this);
}

void TBossKey::Unregister() {
    if (keycode_ == 0) return;
    if (xcb_connection_t* connection =
            QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr) {
        // A grab matches one exact modifier state, so the ungrab is sent once for each lock mask
        // in kLocks, mirroring Register.
        for (uint16_t lock : kLocks)
            xcb_ungrab_key(connection, keycode_, QX11Info::appRootWindow(), modifiers_ | lock);
        xcb_flush(connection);
    }
    keycode_ = 0;
    modifiers_ = 0;
}

bool TBossKey::Register(bool enabled, uint16_t stored) {
    // The old grab and error are cleared first, so a failed Register leaves no key grabbed; when
    // disabled it returns true with nothing held.
    Unregister();
    error_.clear();
    if (!enabled) return true;
    const QKeySequence sequence = BossKeyCodec::ToSequence(stored);
    const QString name = sequence.toString(QKeySequence::NativeText);
    if (sequence.isEmpty()) {
        error_ = QStringLiteral("老板键没有设置可用的按键，请在选项中重新设置。");
        return false;
    }
    if (!QX11Info::isPlatformX11()) {
        error_ = QStringLiteral("老板键 %1 只能在 X11 桌面上使用。").arg(name);
        return false;
    }
    xcb_connection_t* connection = QX11Info::connection();
    const int combined = sequence[0];
    const std::vector<xcb_keycode_t> codes =
        X11Keys::KeyCodes(connection, X11Keys::KeySym(combined & ~Qt::KeyboardModifierMask));
    // Only the first keycode that produces the keysym is grabbed; 0 means no key on this keyboard
    // produces it.
    const xcb_keycode_t keycode = codes.empty() ? 0 : codes[0];
    if (keycode == 0) {
        error_ = QStringLiteral("键盘上没有老板键 %1 的按键，请在选项中重新设置。").arg(name);
        return false;
    }
    const uint16_t modifiers = X11Keys::ModifierMask(
        static_cast<Qt::KeyboardModifiers>(combined & Qt::KeyboardModifierMask));
    bool taken = false;
    std::vector<uint16_t> grabbed;
    for (uint16_t lock : kLocks) {
        // xcb_request_check waits for the server's answer, so a refused grab, e.g. one already
        // held by another client, shows up here as an error.
        xcb_generic_error_t* failure = xcb_request_check(
            connection,
            xcb_grab_key_checked(connection, 1, QX11Info::appRootWindow(), modifiers | lock,
                                 keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (failure) {
            taken = true;
            free(failure);
            break;
        }
        grabbed.push_back(lock);
    }
    if (taken) {
        // Half a grab would work only with some lock keys on: none at all.
        for (uint16_t lock : grabbed)
            xcb_ungrab_key(connection, keycode, QX11Info::appRootWindow(), modifiers | lock);
        xcb_flush(connection);
        error_ = QStringLiteral("老板键 %1 已被其他程序占用，请在选项中换一个。").arg(name);
        return false;
    }
    keycode_ = keycode;
    modifiers_ = modifiers;
    return true;
}

bool TBossKey::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
    if (keycode_ == 0 || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit of response_type marks events sent by another client; masking it lets those
    // count as presses too.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Only the bits in kRelevant are compared, so modifier bits outside it, which the per-lock
    // grabs let through, do not stop a match.
    if (press->detail != keycode_ || (press->state & kRelevant) != modifiers_) return false;
    // A held key repeats its press; one toggle per press.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // E.g. presses at t, t+100 and t+450 ms toggle at t and t+450 only. Each matching press is
    // still swallowed by returning true.
    if (now - lastToggle_ > 300) {
        lastToggle_ = now;
        Toggle();
    }
    return true;
}

void TBossKey::Toggle() {
    // An empty list means nothing is hidden, so this press hides. Windows already invisible are
    // not recorded, so the next press leaves them hidden.
    if (hidden_.empty()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            hidden_.emplace_back(window);
            window->hide();
        }
        return;
    }
    // hidden_ is emptied before anything is shown, so Hidden() is false again even when some
    // recorded windows no longer exist.
    const std::vector<QPointer<QWidget>> windows = std::move(hidden_);
    hidden_.clear();
    for (const QPointer<QWidget>& window : windows) {
        if (!window) continue;
        window->show();
        window->raise();
        window->activateWindow();
    }
}
