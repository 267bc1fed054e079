#include "engines/embed/TForeignWindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWheelEvent>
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
    // And the browser hears when the page takes the keyboard, or loses it to nobody.
    const auto foreign = static_cast<xcb_window_t>(view->ForeignWindow());
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, foreign), nullptr);
    if (attributes) {
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(connection, foreign, XCB_CW_EVENT_MASK, &mask);
        free(attributes);
    }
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
        keysWindows_.erase(topLevel);  // the server ended it with its parent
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

xcb_window_t TForeignWindows::KeysWindow(QWidget* topLevel) {
    xcb_connection_t* connection = Connection();
    const auto parent = static_cast<xcb_window_t>(topLevel->winId());
    auto found = keysWindows_.find(topLevel);
    if (found != keysWindows_.end() && found->second.first == parent) return found->second.second;
    const xcb_window_t window = xcb_generate_id(connection);
    // Keys go no further up than the window that has the focus: this one hears them, and Qt
    // takes them as its window's (nativeEventFilter).
    const uint32_t keys = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_create_window(connection, 0, window, parent, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &keys);
    xcb_map_window(connection, window);
    keysWindows_[topLevel] = {parent, window};
    return window;
}

unsigned long TForeignWindows::FocusTime() {
    // X refuses a focus change older than the last one, and a page's process sets its own at
    // the server's time: the browser's is the server's time now. Qt dates its own later
    // changes (a dialog that shows) from then, or X would refuse those.
    const unsigned long now = QX11Info::getTimestamp();
    QX11Info::setAppTime(now);
    return now;
}

bool TForeignWindows::FocusLost() {
    xcb_connection_t* connection = Connection();
    xcb_get_input_focus_reply_t* now =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t window = now ? now->focus : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    free(now);
    return window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT ||
           window == static_cast<xcb_window_t>(QX11Info::appRootWindow());
}

TForeignView* TForeignWindows::ViewOfWindow(xcb_window_t window) const {
    for (TForeignView* view : views_)
        if (view->ForeignWindow() != 0 &&
            static_cast<xcb_window_t>(view->ForeignWindow()) == window)
            return view;
    return nullptr;
}

void TForeignWindows::PageTookFocus(TForeignView* view) {
    // Only while the browser is the active program: another program's keyboard is not ours.
    if (!QApplication::activeWindow()) return;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* focus = QApplication::focusWidget();
    if (!modal && focus == view->Container()) return;
    xcb_connection_t* connection = Connection();
    QWidget* top = modal ? modal : focus ? focus->window() : view->window();
    if (watched_.count(top) && HasViews(top)) {
        ApplyFocus();
        return;
    }
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(top->winId()),
                        FocusTime());
    xcb_flush(connection);
}

void TForeignWindows::ApplyFocus() {
    xcb_connection_t* connection = Connection();
    QWidget* focus = QApplication::focusWidget();
    if (!connection || !focus) return;
    QWidget* top = focus->window();
    if (!watched_.count(top) || !HasViews(top) || !top->isActiveWindow()) return;
    GrabKeys(top, !keysEnabled_ || keysEnabled_());
    xcb_window_t target = KeysWindow(top);
    for (TForeignView* view : views_)
        if (view->Container() == focus && view->ForeignWindow() != 0)
            target = static_cast<xcb_window_t>(view->ForeignWindow());
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, target, FocusTime());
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
    if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        for (const auto& [top, windows] : keysWindows_)
            if (key->event == windows.second) key->event = windows.first;
        return false;
    }
    if (kind == XCB_BUTTON_PRESS) {
        auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
        TForeignView* view = ViewOfContainer(press->event);
        xcb_connection_t* connection = Connection();
        if (!view) {
            // A press a page's container held for a view that went meanwhile: let it on, or
            // the pointer would stay frozen (a press nobody froze is not touched).
            xcb_allow_events(connection, XCB_ALLOW_REPLAY_POINTER, press->time);
            return false;
        }
        // The wheel with Ctrl held zooms the tab, which is the browser's to do: the page never
        // hears of it.
        if ((press->detail == 4 || press->detail == 5) && (press->state & XCB_MOD_MASK_CONTROL)) {
            xcb_allow_events(connection, XCB_ALLOW_ASYNC_POINTER, press->time);
            xcb_flush(connection);
            QWidget* container = view->Container();
            const QPointF at = container->mapFromGlobal(QPoint(press->root_x, press->root_y));
            QWheelEvent wheel(at, QPointF(press->root_x, press->root_y), QPoint(),
                              QPoint(0, press->detail == 4 ? 120 : -120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(container, &wheel);
            return true;
        }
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
    if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
        // A page's window that takes the keyboard where the browser did not put it gives it
        // back, and so does one that leaves it to nobody.
        auto* change = reinterpret_cast<xcb_focus_in_event_t*>(event);
        if (TForeignView* view = ViewOfWindow(change->event)) {
            if (change->mode == XCB_NOTIFY_MODE_NORMAL &&
                change->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                change->detail != XCB_NOTIFY_DETAIL_POINTER) {
                const QPointer<TForeignView> page(view);
                const bool in = kind == XCB_FOCUS_IN;
                QTimer::singleShot(0, this, [this, page, in] {
                    if (page && (in || FocusLost())) PageTookFocus(page);
                });
            }
            return false;
        }
    }
    if (kind == XCB_FOCUS_IN) {
        // The browser's window itself took the keyboard (Qt activating it): keys would go to
        // the page under the pointer, so the keyboard goes on to where Qt's focus is.
        auto* in = reinterpret_cast<xcb_focus_in_event_t*>(event);
        if (in->detail == XCB_NOTIFY_DETAIL_ANCESTOR || in->detail == XCB_NOTIFY_DETAIL_NONLINEAR ||
            in->detail == XCB_NOTIFY_DETAIL_INFERIOR) {
            for (QWidget* top : watched_)
                if (static_cast<xcb_window_t>(top->winId()) == in->event)
                    QTimer::singleShot(0, this, [this] { ApplyFocus(); });
        }
    }
    if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
        // The keyboard moving between a window's pages and its keys window passes through the
        // browser's own windows inside it: for Qt the window stays the active one, and its
        // focus where it was. Only the window itself tells Qt of the keyboard coming or going.
        auto* change = reinterpret_cast<xcb_focus_in_event_t*>(event);
        QWidget* widget = QWidget::find(static_cast<WId>(change->event));
        if (widget && !widget->isWindow() && watched_.count(widget->window())) return true;
    }
    if (kind == XCB_FOCUS_OUT) {
        auto* left = reinterpret_cast<xcb_focus_out_event_t*>(event);
        // The focus went into one of the window's own pages (or its keys window): for Qt the
        // window stays the active one.
        if (left->detail != XCB_NOTIFY_DETAIL_INFERIOR) return false;
        for (QWidget* top : watched_)
            if (static_cast<xcb_window_t>(top->winId()) == left->event) return true;
    }
    return false;
}
