#pragma once

// Input as a user makes it: through the X server (XTEST), at a place on the screen, to
// whatever window is there or has the focus, pages of an engine's own process included.

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QWidget>

#include "engines/embed/TForeignView.h"
#include "shell/TEngineView.h"
#include "support/UiTestHelpers.h"

namespace XInput {

// The browser goes on meanwhile, as it would for a user: a click into a page waits for the
// browser's window to let it through.
inline void Xdotool(const QStringList& args) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    WaitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 30000);
}

// The view's page takes input: an embedded page once its window sits in the tab, a page of
// the browser's own process once its widget shows.
inline bool PageReady(TEngineView* view) {
    return WaitUntil(
        [view] {
            auto* foreign = dynamic_cast<TForeignView*>(view->Widget());
            return foreign ? foreign->Viewable() : view->Widget()->isVisible();
        },
        30000);
}

// Moves the pointer to a point of the widget and clicks there (1 left, 2 middle, 3 right).
inline void Click(QWidget* over, QPoint at, int button = 1) {
    const QPoint global = over->mapToGlobal(at);
    Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QString::number(button)});
    QApplication::processEvents();
}

// Keys in xdotool's names ("ctrl+t", "ctrl+a ctrl+c"), one after another, to whatever has
// the focus.
inline void Keys(const QString& keys) {
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
            keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    QApplication::processEvents();
}

// Text typed at a person's pace.
inline void Type(const QString& text) {
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    QApplication::processEvents();
}

}  // namespace XInput
