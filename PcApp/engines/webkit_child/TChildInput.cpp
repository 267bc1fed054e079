#include "engines/webkit_child/TChildInput.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebFrame>
#include <QWebView>
#include <QWheelEvent>

#include "engines/shared/WebKitMessages.h"
#include "engines/webkit_child/TChildSession.h"
#include "shell/chrome/KeyTable.h"

namespace M = WebKitMessages;

TChildInput::TChildInput(TChildSession& session, int id, QWebView* view)
    : session_(session), id_(id), view_(view) {
    view->installEventFilter(this);
}

void TChildInput::TakeFocus() {
    if (!view_) return;
    view_->setFocus(Qt::MouseFocusReason);
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

bool TChildInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            lastPressed_ = 0;
            return Mouse(static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            Key(static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::Wheel:
            // The browser zooms the tab on Ctrl+wheel, taken over the page's window; what of
            // it still comes here (a wheel's fine-grained turns) is no zoom of the page's own.
            return static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier;
        case QEvent::FocusIn:
            QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
            return false;
        default:
            return false;
    }
}

bool TChildInput::Mouse(QMouseEvent* event) {
    // A middle click or a Ctrl+click on a link opens it in a background tab, as in the
    // Chromium engine; the engine itself would follow it in this tab.
    const bool modified =
        event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
    if (!modified) return false;
    const QUrl link = view_->page()->mainFrame()->hitTestContent(event->pos()).linkUrl();
    if (link.isEmpty()) return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        session_.Send({{"t", M::kLinkWindow},
                       {"page", id_},
                       {"url", link.toString().toStdString()},
                       {"background", true}});
    }
    return true;
}

void TChildInput::Key(QKeyEvent* event) {
    KeyTable::TKey key;
    key.press = event->type() == QEvent::KeyPress;
    key.key = event->key();
    key.modifiers = event->modifiers();
    key.lastPressed = lastPressed_;
    if (key.press) lastPressed_ = key.key;
    // Alt pressed alone counts only with its own press before the release, which the
    // browser must see too.
    const bool altAlone = key.press && key.key == Qt::Key_Alt;
    if (KeyTable::Lookup(key).command == KeyTable::TCommand::None && !altAlone) return;
    session_.Send({{"t", M::kKey},
                   {"page", id_},
                   {"press", key.press},
                   {"key", key.key},
                   {"modifiers", static_cast<int>(event->modifiers())},
                   {"repeat", event->isAutoRepeat()}});
}
