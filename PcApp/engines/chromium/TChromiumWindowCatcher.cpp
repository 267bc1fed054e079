#include "engines/chromium/TChromiumWindowCatcher.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QX11Info>

#include "engines/chromium/ChromiumWindows.h"

TChromiumWindowCatcher::TChromiumWindowCatcher(std::function<pid_t()> pid, std::string windowClass)
    : pid_(std::move(pid)), windowClass_(std::move(windowClass)) {
    if (!QX11Info::isPlatformX11()) return;
    // Hearing of the root's children is open to every client (redirecting them is not).
    xcb_connection_t* connection = QX11Info::connection();
    const auto root = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr);
    const uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    free(attributes);
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TChromiumWindowCatcher::~TChromiumWindowCatcher() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TChromiumWindowCatcher::nativeEventFilter(const QByteArray& type, void* message, long*) {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
    auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
    if (mapped->event != static_cast<xcb_window_t>(QX11Info::appRootWindow())) return false;
    const pid_t pid = pid_();
    // Only while it is still on the desktop: by the time the browser hears of it, it may have
    // taken it into a tab.
    if (pid > 0 && ChromiumWindows::IsPage(mapped->window, pid, windowClass_) &&
        ChromiumWindows::OnDesktop(mapped->window))
        ChromiumWindows::Lower(mapped->window);
    return false;
}
