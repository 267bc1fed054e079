/*
 * Finds and handles the X windows of a Chromium process through Qt's XCB connection, and every
 * function returns at once (empty, false or nothing) when the platform is not X11. Of walks the
 * window tree down from the root, testing each child with Ours, which matches the _NET_WM_PID
 * property against the pid and the class half of WM_CLASS against the given class. IsPage applies
 * the same test to a single window. OnDesktop, Lower and Park each look at or move one window.
 * Park reparents into one 1x1 window made on its first call, kept in a static for the rest of the
 * process and never mapped here.
 */
#include "engines/chromium/ChromiumWindows.h"

#include <xcb/xcb.h>

#include <QX11Info>
#include <cstdlib>
#include <cstring>

namespace ChromiumWindows {

namespace {

// Blocks for the server's reply. With only_if_exists 0 the atom is created when missing, and a
// failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// WM_CLASS: the instance and the class, each ended by a NUL.
bool Ours(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom, pid_t pid,
          const std::string& windowClass) {
    xcb_get_property_reply_t* owner = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    // The property must hold exactly one 32-bit value (4 bytes) equal to the pid. A window without
    // _NET_WM_PID, or with it of another type, gives no such value and is not ours, so its
    // WM_CLASS is never read.
    const bool samePid =
        owner && xcb_get_property_value_length(owner) == 4 &&
        *static_cast<uint32_t*>(xcb_get_property_value(owner)) == static_cast<uint32_t>(pid);
    free(owner);
    if (!samePid) return false;
    xcb_get_property_reply_t* cls = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr);
    bool ours = false;
    if (cls) {
        const std::string value(static_cast<char*>(xcb_get_property_value(cls)),
                                static_cast<size_t>(xcb_get_property_value_length(cls)));
        // Example: "skrpage\0myclass\0" gives instance "skrpage" and className "myclass". When
        // there is only one part, second reaches the end and className stays empty.
        const std::string instance = value.substr(0, value.find('\0'));
        const size_t second = value.find('\0') + 1;
        const std::string className =
            second < value.size() ? value.substr(second, value.find('\0', second) - second) : "";
        // A window whose instance is "chromium" never counts, even with the right class.
        ours = className == windowClass && instance != "chromium";
    }
    free(cls);
    return ours;
}

}  // namespace

std::vector<unsigned long> Of(pid_t pid, const std::string& windowClass) {
    std::vector<unsigned long> found;
    if (!QX11Info::isPlatformX11()) return found;
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_atom_t pidAtom = Atom(connection, "_NET_WM_PID");
    // Chromium's windows are children of the root, or of a window manager's frame (or two).
    std::vector<xcb_window_t> level{static_cast<xcb_window_t>(QX11Info::appRootWindow())};
    // Searches at most three levels: the root's children, their children and their grandchildren.
    // A matching window is collected and its own children are not searched; only non-matching
    // windows go down to the next level.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t parent : level) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
            // A window destroyed between listing and querying gives no reply and is skipped.
            if (!tree) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                if (Ours(connection, children[i], pidAtom, pid, windowClass)) {
                    found.push_back(children[i]);
                } else {
                    next.push_back(children[i]);
                }
            }
            free(tree);
        }
        level = std::move(next);
    }
    return found;
}

bool IsPage(unsigned long window, pid_t pid, const std::string& windowClass) {
    if (!QX11Info::isPlatformX11()) return false;
    xcb_connection_t* connection = QX11Info::connection();
    return Ours(connection, static_cast<xcb_window_t>(window), Atom(connection, "_NET_WM_PID"), pid,
                windowClass);
}

bool OnDesktop(unsigned long window) {
    if (!QX11Info::isPlatformX11()) return false;
    xcb_connection_t* connection = QX11Info::connection();
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
        connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window)), nullptr);
    // The parent equals the root only when no frame holds the window. A failed query counts as not
    // on the desktop.
    const bool onDesktop = tree && tree->parent == tree->root;
    free(tree);
    return onDesktop;
}

void Lower(unsigned long window) {
    if (!QX11Info::isPlatformX11()) return;
    xcb_connection_t* connection = QX11Info::connection();
    // BELOW without a sibling puts the window at the bottom of its siblings' stack. The flush
    // sends the request at once, since no reply is awaited.
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(connection, static_cast<xcb_window_t>(window),
                         XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(connection);
}

void Park(unsigned long window) {
    if (!QX11Info::isPlatformX11()) return;
    xcb_connection_t* connection = QX11Info::connection();
    // Static, so every call shares one parking window. The window is created lazily and only once,
    // and because it is never mapped, whatever is reparented into it at 0,0 stays off the screen.
    static xcb_window_t parking = XCB_WINDOW_NONE;
    if (parking == XCB_WINDOW_NONE) {
        parking = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, parking, QX11Info::appRootWindow(), 0,
                          0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
    }
    xcb_reparent_window(connection, static_cast<xcb_window_t>(window), parking, 0, 0);
    xcb_flush(connection);
}

}  // namespace ChromiumWindows
