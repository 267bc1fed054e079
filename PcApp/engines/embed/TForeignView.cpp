/*
 * Shows another process's X window inside this widget, with a notice page in the same stacked
 * layout. Embed wraps the window in a native container and registers the view with
 * TForeignWindows. CheckReady runs from Embed, after each show and from HideNotice, and waits
 * until the X server reports the container as the window's parent. Only then does it mark the view
 * placed and call the ready callback, once. Release unregisters the view and deletes the
 * container, so Placed turns false.
 */
#include "engines/embed/TForeignView.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QX11Info>
#include <cstdlib>

#include "engines/embed/TForeignWindows.h"

namespace {

// The window the X server says holds this one.
xcb_window_t ParentOf(xcb_window_t window) {
    xcb_connection_t* connection = QX11Info::connection();
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    // A failed query yields XCB_WINDOW_NONE, which never matches the container's id, so CheckReady
    // simply waits for a later try.
    const xcb_window_t parent = tree ? tree->parent : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    free(tree);
    return parent;
}

}  // namespace

TForeignView::TForeignView(QWidget* parent)
    : QWidget(parent),
      stack_(new QStackedLayout(this)),
      notice_(new QWidget(this)),
      noticeTitle_(new QLabel(notice_)),
      noticeText_(new QLabel(notice_)),
      noticeButtons_(new QWidget(notice_)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    notice_->setObjectName(QStringLiteral("PageNotice"));
    notice_->setAutoFillBackground(true);
    notice_->setStyleSheet(QStringLiteral("#PageNotice { background: #f7f7f7; }"));
    auto* column = new QVBoxLayout(notice_);
    column->setContentsMargins(60, 60, 60, 60);
    column->setSpacing(14);
    noticeTitle_->setObjectName(QStringLiteral("PageNoticeTitle"));
    noticeTitle_->setStyleSheet(QStringLiteral("font-size: 20px; color: #333;"));
    noticeText_->setObjectName(QStringLiteral("PageNoticeText"));
    noticeText_->setStyleSheet(QStringLiteral("color: #666;"));
    noticeText_->setWordWrap(true);
    noticeText_->setTextFormat(Qt::PlainText);
    noticeTitle_->setTextFormat(Qt::PlainText);
    column->addWidget(noticeTitle_);
    column->addWidget(noticeText_);
    auto* row = new QHBoxLayout(noticeButtons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    column->addWidget(noticeButtons_);
    column->addStretch(1);
    stack_->addWidget(notice_);
    notice_->hide();
}

TForeignView::~TForeignView() {
    TForeignWindows::Instance().Remove(this);
}

void TForeignView::Embed(unsigned long xid, std::function<void()> ready) {
    // This drops any earlier window, its container and its pending callback before the new one is
    // taken in.
    Release();
    xid_ = xid;
    // Placed() stays false until CheckReady has seen the reparenting.
    placed_ = false;
    ready_ = std::move(ready);
    window_ = QWindow::fromWinId(static_cast<WId>(xid));
    container_ = QWidget::createWindowContainer(window_, this);
    container_->setObjectName(QStringLiteral("ForeignPage"));
    // A window of its own for the container, before it shows, so that the page's window goes
    // into it (and button grabs have a window to sit on); the browser window's other widgets
    // stay without one.
    container_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container_->setAttribute(Qt::WA_NativeWindow);
    container_->setFocusPolicy(Qt::StrongFocus);
    // A notice that is showing stays the current page, and the container only becomes current once
    // it is hidden.
    stack_->insertWidget(0, container_);
    if (!NoticeShown()) stack_->setCurrentWidget(container_);
    TForeignWindows::Instance().Add(this);
    // If the widget is already visible and reparented, ready runs now; otherwise showEvent or
    // HideNotice tries again.
    CheckReady();
}

void TForeignView::Release() {
    TForeignWindows::Instance().Remove(this);
    ready_ = nullptr;
    xid_ = 0;
    // container_ is a QPointer: it is null after this, and deleting null when nothing is embedded
    // does nothing.
    delete container_.data();
}

bool TForeignView::Viewable() const {
    if (!Placed()) return false;
    xcb_connection_t* connection = QX11Info::connection();
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(xid_)),
        nullptr);
    // A missing reply (the window is gone) counts as not viewable.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
}

bool TForeignView::HasKeyboard() const {
    return container_ && QApplication::focusWidget() == container_;
}

void TForeignView::TakeKeyboard() {
    if (!container_) return;
    container_->setFocus(Qt::MouseFocusReason);
    TForeignWindows::Instance().ApplyFocus();
}

void TForeignView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The check waits one event-loop pass, so it runs after the show has been handled.
    QTimer::singleShot(0, this, [this] { CheckReady(); });
}

void TForeignView::CheckReady() {
    // Behind a notice the container is hidden, so ready waits for HideNotice.
    if (!ready_ || !container_ || !container_->isVisible()) return;
    // A round trip: the X server has done the reparenting by the time it answers, before the
    // process is told that it may map its window.
    if (ParentOf(static_cast<xcb_window_t>(xid_)) != static_cast<xcb_window_t>(container_->winId()))
        return;
    // Below the windows that float over the pages.
    container_->lower();
    TForeignWindows::Instance().Placed(this);
    placed_ = true;
    // The callback is moved out and cleared before it runs, so it fires at most once even if it
    // calls back into this view.
    auto ready = std::move(ready_);
    ready_ = nullptr;
    ready();
}

void TForeignView::ShowNotice(const QString& title, const QString& text,
                              const std::vector<TButton>& buttons) {
    noticeTitle_->setText(title);
    noticeText_->setText(text);
    noticeText_->setVisible(!text.isEmpty());
    auto* row = static_cast<QHBoxLayout*>(noticeButtons_->layout());
    while (row->count() > 1) delete row->takeAt(0)->widget();
    for (const TButton& button : buttons) {
        auto* push = new QPushButton(button.caption, noticeButtons_);
        push->setObjectName(QString::fromLatin1(button.name));
        const auto action = button.action;
        // The action is copied so the slot does not refer into the caller's vector.
        connect(push, &QPushButton::clicked, this, [action] { action(); });
        // Each button goes in before the stretch, so the buttons keep their given order on the
        // left.
        row->insertWidget(row->count() - 1, push);
    }
    noticeShown_ = true;
    stack_->setCurrentWidget(notice_);
}

void TForeignView::HideNotice() {
    noticeShown_ = false;
    // Without a container (after Release) nothing is made current, so the area stays empty.
    if (container_) stack_->setCurrentWidget(container_);
    notice_->hide();
    CheckReady();
}
