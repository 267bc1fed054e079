/*
 * Keeps a set of page windows and switches their X key selection with the focus. The native filter
 * watches focus changes on those windows, and SelectKeys rewrites the window's event mask, adding
 * the key bits on focus in and removing them on focus out.
 */
#include "engines/webkit_child/TChildKeyboard.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QX11Info>
#include <cstdlib>

namespace {
constexpr uint32_t kKeys = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
}  // namespace

TChildKeyboard::TChildKeyboard() {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TChildKeyboard::~TChildKeyboard() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TChildKeyboard::Add(unsigned long window) {
    windows_.insert(window);
    // The key bits come off at once, so a new window takes no keys before its first focus in.
    SelectKeys(window, false);
}

void TChildKeyboard::Remove(unsigned long window) {
    // The window's event mask is left as it is.
    windows_.erase(window);
}

void TChildKeyboard::SelectKeys(unsigned long window, bool select) {
    // Off X11 nothing is changed.
    if (!QX11Info::isPlatformX11()) return;
    xcb_connection_t* connection = QX11Info::connection();
    const auto id = static_cast<xcb_window_t>(window);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes) return;
    const uint32_t mask =
        select ? (attributes->your_event_mask | kKeys) : (attributes->your_event_mask & ~kKeys);
    // The reply is allocated by xcb and freed by the caller.
    free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

bool TChildKeyboard::nativeEventFilter(const QByteArray& type, void* message, long*) {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; it is masked away so those focus events
    // count too.
    const uint8_t kind = event->response_type & 0x7f;
    if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT) return false;
    // Focus in and out share their layout.
    auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
    if (!windows_.count(focus->event) || focus->detail == XCB_NOTIFY_DETAIL_POINTER) return false;
    SelectKeys(focus->event, kind == XCB_FOCUS_IN);
    // The event always goes on to Qt as well.
    return false;
}
