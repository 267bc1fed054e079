#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <vector>

class QToolButton;

// Dragging one button of a row onto another with the mouse, to move it there: which button
// went onto which, and onto which half. The click that ends a drag is no click.
class TButtonDrag : public QObject {
public:
    struct THooks {
        std::function<bool(QToolButton* button)> draggable;
        // The buttons a drag may end on.
        std::function<std::vector<QToolButton*>()> targets;
        std::function<void(QToolButton* dragged, QToolButton* target, bool after)> dropped;
    };

    TButtonDrag(QObject* parent, THooks hooks);

    void Watch(QToolButton* button);
    // Whether the click arriving now ends a drag, which opens nothing; asking forgets it.
    bool EndsDrag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drop(QToolButton* dragged, const QPoint& globalPos);

    THooks hooks_;
    bool dragging_ = false;
    QPoint dragStart_;
    QPointer<QToolButton> dropTarget_;
};
