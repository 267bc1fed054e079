#pragma once

#include <QObject>
#include <QPointer>

class QWebView;
class TChildSession;

// What the user does in a page of the compatibility engine's process that is the browser's:
// a middle click or Ctrl+click on a link (a background tab), the browser's keys that reach
// the page (the browser grabs most of them before they do; Esc, Alt alone and the releases
// come here), each told to the browser, which acts on it as on its own input. (Ctrl+wheel
// never reaches the page: the browser takes it over the page's window.)
class TChildInput : public QObject {
public:
    TChildInput(TChildSession& session, int id, QWebView* view);

    // The browser gave the page the keyboard: the focus in the view, and the input method's
    // window at its caret rather than at the browser's.
    void TakeFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Mouse(class QMouseEvent* event);
    void Key(class QKeyEvent* event);

    TChildSession& session_;
    const int id_;
    QPointer<QWebView> view_;
    int lastPressed_ = 0;
};
