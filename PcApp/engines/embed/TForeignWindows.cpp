#include "engines/embed/TForeignWindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include "engines/embed/TForeignView.h"
#include "engines/embed/X11Keys.h"

namespace {

xcb_connection_t* Connection() {
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

}  // namespace

TForeignWindows& TForeignWindows::Instance() {
    static TForeignWindows* instance = new TForeignWindows;
    return *instance;
}

TForeignWindows::TForeignWindows() : QObject(qApp) {
    qApp->installNativeEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { ApplyFocus(); });
}

void TForeignWindows::FloatAbovePages(QWidget* widget) {
    widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
    widget->setAttribute(Qt::WA_NativeWindow);
}

void TForeignWindows::SetBrowserKeys(std::vector<std::pair<int, Qt::KeyboardModifiers>> keys,
                                     std::function<bool()> enabled) {
    for (QWidget* top : std::set<QWidget*>(grabbed_)) GrabKeys(top, false);
    keys_ = std::move(keys);
    keysEnabled_ = std::move(enabled);
    ApplyFocus();
}

void TForeignWindows::Add(TForeignView* view) {
    views_.insert(view);
}

void TForeignWindows::Remove(TForeignView* view) {
    views_.erase(view);
}

TForeignView* TForeignWindows::ViewOfContainer(xcb_window_t window) const {
    for (TForeignView* view : views_) {
        QWidget* container = view->Container();
        if (container && container->testAttribute(Qt::WA_WState_Created) &&
            static_cast<xcb_window_t>(container->winId()) == window)
            return view;
    }
    return nullptr;
}

bool TForeignWindows::HasViews(const QWidget* topLevel) const {
    for (TForeignView* view : views_)
        if (view->Container() && view->window() == topLevel) return true;
    return false;
}

void TForeignWindows::Placed(TForeignView* view) {
    xcb_connection_t* connection = Connection();
    if (!connection || !view->Container()) return;
    // Every press on the page comes here first and waits until it is let through.
    xcb_grab_button(connection, 0, static_cast<xcb_window_t>(view->Container()->winId()),
                    XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                    XCB_NONE, XCB_BUTTON_INDEX_ANY, XCB_MOD_MASK_ANY);
    Watch(view->window());
    TellPosition(view->window());
    ApplyFocus();
}

void TForeignWindows::Watch(QWidget* topLevel) {
    if (watched_.count(topLevel)) return;
    watched_.insert(topLevel);
    topLevel->installEventFilter(this);
    connect(topLevel, &QObject::destroyed, this, [this, topLevel] {
        watched_.erase(topLevel);
        grabbed_.erase(topLevel);
    });
}

void TForeignWindows::GrabKeys(QWidget* topLevel, bool grab) {
    xcb_connection_t* connection = Connection();
    if (!connection || grab == (grabbed_.count(topLevel) > 0)) return;
    const auto window = static_cast<xcb_window_t>(topLevel->winId());
    for (const auto& [key, modifiers] : keys_) {
        const uint16_t mask = X11Keys::ModifierMask(modifiers);
        for (xcb_keycode_t code : X11Keys::KeyCodes(connection, X11Keys::KeySym(key))) {
            for (uint16_t lock : X11Keys::kLocks) {
                if (grab) {
                    xcb_grab_key(connection, 1, window, mask | lock, code, XCB_GRAB_MODE_ASYNC,
                                 XCB_GRAB_MODE_ASYNC);
                } else {
                    xcb_ungrab_key(connection, code, window, mask | lock);
                }
            }
        }
    }
    if (grab) {
        grabbed_.insert(topLevel);
    } else {
        grabbed_.erase(topLevel);
    }
    xcb_flush(connection);
}

void TForeignWindows::ApplyFocus() {
    xcb_connection_t* connection = Connection();
    QWidget* focus = QApplication::focusWidget();
    if (!connection || !focus) return;
    QWidget* top = focus->window();
    if (!watched_.count(top) || !HasViews(top) || !top->isActiveWindow()) return;
    GrabKeys(top, !keysEnabled_ || keysEnabled_());
    xcb_window_t target = static_cast<xcb_window_t>(top->winId());
    for (TForeignView* view : views_)
        if (view->Container() == focus && view->ForeignWindow() != 0)
            target = static_cast<xcb_window_t>(view->ForeignWindow());
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void TForeignWindows::TellPosition(QWidget* topLevel) {
    xcb_connection_t* connection = Connection();
    if (!connection) return;
    for (TForeignView* view : views_) {
        QWidget* container = view->Container();
        if (!container || view->window() != topLevel || view->ForeignWindow() == 0) continue;
        const qreal ratio = container->devicePixelRatioF();
        const QPoint at = container->mapToGlobal(QPoint(0, 0)) * ratio;
        xcb_configure_notify_event_t event{};
        event.response_type = XCB_CONFIGURE_NOTIFY;
        event.event = static_cast<xcb_window_t>(view->ForeignWindow());
        event.window = event.event;
        event.x = static_cast<int16_t>(at.x());
        event.y = static_cast<int16_t>(at.y());
        event.width = static_cast<uint16_t>(container->width() * ratio);
        event.height = static_cast<uint16_t>(container->height() * ratio);
        xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}

bool TForeignWindows::eventFilter(QObject* watched, QEvent* event) {
    auto* top = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Move:
            TellPosition(top);
            break;
        case QEvent::WindowActivate:
            // The window manager gave the window the focus: it goes on to where Qt's is.
            QTimer::singleShot(0, this, [this] { ApplyFocus(); });
            break;
        default:
            break;
    }
    return false;
}

bool TForeignWindows::nativeEventFilter(const QByteArray& type, void* message, long*) {
    if (type != "xcb_generic_event_t" || views_.empty()) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_BUTTON_PRESS) {
        auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
        TForeignView* view = ViewOfContainer(press->event);
        if (!view) return false;
        xcb_connection_t* connection = Connection();
        // Buttons 1 to 3 click; the others turn the wheel, which takes no focus.
        if (press->detail >= 1 && press->detail <= 3) {
            view->Container()->setFocus(Qt::MouseFocusReason);
            if (view->window()->isActiveWindow())
                xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT,
                                    static_cast<xcb_window_t>(view->ForeignWindow()), press->time);
            if (view->OnClicked) view->OnClicked();
        }
        xcb_allow_events(connection, XCB_ALLOW_REPLAY_POINTER, press->time);
        xcb_flush(connection);
        return true;
    }
    if (kind == XCB_FOCUS_OUT) {
        // The focus went into one of the window's own pages: for Qt the window stays the
        // active one.
        auto* out = reinterpret_cast<xcb_focus_out_event_t*>(event);
        if (out->detail != XCB_NOTIFY_DETAIL_INFERIOR) return false;
        for (QWidget* top : watched_)
            if (static_cast<xcb_window_t>(top->winId()) == out->event) return true;
    }
    return false;
}
