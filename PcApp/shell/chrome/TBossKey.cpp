#include "shell/chrome/TBossKey.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QApplication>
#include <QDateTime>
#include <QX11Info>

#include "store/ui/BossKeyCodec.h"

namespace {

// The lock keys do not change the combination: it is grabbed with each of them on or off.
constexpr uint16_t kLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                               XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kRelevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// The X key symbol of a key the stored value can name.
xcb_keysym_t KeySym(int qtKey) {
    if (qtKey >= 'A' && qtKey <= 'Z') return static_cast<xcb_keysym_t>(qtKey - 'A' + 'a');
    if (qtKey >= '0' && qtKey <= '9') return static_cast<xcb_keysym_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<xcb_keysym_t>(0xFFBE + (qtKey - Qt::Key_F1));
    switch (qtKey) {
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_Home:
            return 0xFF50;
        case Qt::Key_Left:
            return 0xFF51;
        case Qt::Key_Up:
            return 0xFF52;
        case Qt::Key_Right:
            return 0xFF53;
        case Qt::Key_Down:
            return 0xFF54;
        case Qt::Key_PageUp:
            return 0xFF55;
        case Qt::Key_PageDown:
            return 0xFF56;
        case Qt::Key_End:
            return 0xFF57;
        case Qt::Key_Insert:
            return 0xFF63;
        case Qt::Key_Delete:
            return 0xFFFF;
        default:
            return 0;
    }
}

}  // namespace

TBossKey::TBossKey() {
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
        for (uint16_t lock : kLocks)
            xcb_ungrab_key(connection, keycode_, QX11Info::appRootWindow(), modifiers_ | lock);
        xcb_flush(connection);
    }
    keycode_ = 0;
    modifiers_ = 0;
}

bool TBossKey::Register(bool enabled, uint16_t stored) {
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
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes =
        symbols ? xcb_key_symbols_get_keycode(symbols, KeySym(combined & ~Qt::KeyboardModifierMask))
                : nullptr;
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    free(codes);
    if (symbols) xcb_key_symbols_free(symbols);
    if (keycode == 0) {
        error_ = QStringLiteral("键盘上没有老板键 %1 的按键，请在选项中重新设置。").arg(name);
        return false;
    }
    uint16_t modifiers = 0;
    if (combined & Qt::SHIFT) modifiers |= XCB_MOD_MASK_SHIFT;
    if (combined & Qt::CTRL) modifiers |= XCB_MOD_MASK_CONTROL;
    if (combined & Qt::ALT) modifiers |= XCB_MOD_MASK_1;

    bool taken = false;
    std::vector<uint16_t> grabbed;
    for (uint16_t lock : kLocks) {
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
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (press->detail != keycode_ || (press->state & kRelevant) != modifiers_) return false;
    // A held key repeats its press; one toggle per press.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastToggle_ > 300) {
        lastToggle_ = now;
        Toggle();
    }
    return true;
}

void TBossKey::Toggle() {
    if (hidden_.empty()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            hidden_.emplace_back(window);
            window->hide();
        }
        return;
    }
    const std::vector<QPointer<QWidget>> windows = std::move(hidden_);
    hidden_.clear();
    for (const QPointer<QWidget>& window : windows) {
        if (!window) continue;
        window->show();
        window->raise();
        window->activateWindow();
    }
}
