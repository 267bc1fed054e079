/*
 * Turns mouse events on watched buttons into drag-and-drop moves. A left press records the global
 * start point. A move of at least 5 pixels, over a button the draggable hook accepts, marks a
 * drag, and the release hands its point to Drop. Drop reports the button under that point through
 * dropped and keeps it in dropTarget_. The button's click, which follows the release, then asks
 * EndsDrag and is swallowed; a zero-delay timer clears the target afterwards.
 */
#include "store/ui/TButtonDrag.h"

#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include "store/ui/FavoritesLogic.h"

TButtonDrag::TButtonDrag(QObject* parent, THooks hooks) : QObject(parent), hooks_(std::move(hooks)) {}

void TButtonDrag::Watch(QToolButton* button) {
    button->installEventFilter(this);
}

// This is true only between a drop on a target and the zero-delay reset the release queues, so a
// later click counts as a normal one.
bool TButtonDrag::EndsDrag() {
    if (!dropTarget_) return false;
    dropTarget_ = nullptr;
    return true;
}

bool TButtonDrag::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                dragStart_ = mouse->globalPos();
                dragging_ = false;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only the left button held alone counts; left and right together neither start nor
            // continue a drag.
            if (mouse->buttons() != Qt::LeftButton) break;
            const QPoint moved = mouse->globalPos() - dragStart_;
            // Either axis is enough: a move of (4, 5) starts a drag, while (4, 4) does not. A move
            // below the threshold, or over a button that may not be dragged, clears a target left
            // by an earlier drop.
            if ((std::abs(moved.x()) >= 5 || std::abs(moved.y()) >= 5) && hooks_.draggable(button)) {
                dragging_ = true;
                button->setCursor(Qt::DragMoveCursor);
            } else {
                dropTarget_ = nullptr;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                dragging_ = false;
                button->unsetCursor();
                // The filter sees the release before the button does and returns false, so the
                // target is set before the button emits its click.
                Drop(button, static_cast<QMouseEvent*>(event)->globalPos());
                // A release away from the button is followed by no click: nothing to swallow.
                QTimer::singleShot(0, this, [this] { dropTarget_ = nullptr; });
            }
            break;
        default:
            break;
    }
    return false;
}

void TButtonDrag::Drop(QToolButton* dragged, const QPoint& globalPos) {
    QToolButton* target = nullptr;
    for (QToolButton* button : hooks_.targets()) {
        const QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
        // With no break, when rectangles overlap, the last button in targets() order that holds
        // the point wins.
        if (rect.contains(globalPos)) target = button;
    }
    // This is set even to null, so a release off every target leaves EndsDrag nothing to swallow.
    dropTarget_ = target;
    if (!target) return;
    hooks_.dropped(dragged, target,
                   FavoritesLogic::DropsAfter(globalPos.x(), target->mapToGlobal(QPoint(0, 0)).x(),
                                              target->width()));
}
