/*
 * Attaches an event filter, owned by the widget, that runs a callback on left-button release, and
 * gives the widget a hand cursor.
 */
#include "common/ui/ClickAction.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

class TClickFilter : public QObject {
public:
    TClickFilter(QWidget* widget, std::function<void()> action)
        : QObject(widget), action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            action_();
            // Consumes the release so the widget's own release handling does not also run; presses
            // and other buttons pass through.
            return true;
        }
        return false;
    }

private:
    std::function<void()> action_;
};

}  // namespace

void OnClick(QWidget* widget, std::function<void()> action) {
    widget->installEventFilter(new TClickFilter(widget, std::move(action)));
    widget->setCursor(Qt::PointingHandCursor);
}
