#pragma once

#include <xcb/xcb.h>

#include <QProcess>
#include <QX11Info>
#include <cstdlib>

#include "support/UiTestHelpers.h"

// A window manager (openbox) on the test's display for the test's lifetime, unless one runs
// already: windows are framed, activated and focused as on a desktop.
class TWindowManager {
public:
    TWindowManager() {
        if (Running()) return;
        process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!process_.waitForStarted(10000)) return;
        started_ = WaitUntil([this] { return Running(); }, 10000);
    }
    ~TWindowManager() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    // A window manager runs on the display (ours or another).
    static bool Running() {
        xcb_connection_t* connection = QX11Info::connection();
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        if (!atom || atom->atom == XCB_NONE) {
            free(atom);
            return false;
        }
        xcb_get_property_reply_t* property =
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, QX11Info::appRootWindow(),
                                                    atom->atom, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr);
        const bool running = property && xcb_get_property_value_length(property) == 4;
        free(property);
        free(atom);
        return running;
    }

private:
    QProcess process_;
    bool started_ = false;
};
