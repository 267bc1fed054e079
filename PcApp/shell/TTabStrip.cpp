#include "shell/TTabStrip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "shell/TShellImages.h"
#include "shell/TabStripLogic.h"

using namespace TabStripLogic;

namespace {

// How far above or below the strip a dragged tab is let go to leave its window.
const int kDetachDistance = 40;

}  // namespace

TTabStrip::TTabStrip(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumHeight(kTabHeight);
}

QRect TTabStrip::TabRect(int page) const {
    const int width = model_ ? model_->CurrentTabWidth() : kMaxTabWidth;
    return QRect(kStripOffset + (page - 1) * width, height() - kTabHeight, width, kTabHeight);
}

QRect TTabStrip::CloseRect(int page) const {
    const QRect tab = TabRect(page);
    if (!model_ || !ShowsClose(tab.width(), page == model_->ActivePageIndex())) return {};
    const int y = tab.top() + (kTabHeight - fontMetrics().height()) / 2 + 2;
    // The active narrow tab has room for its button alone, in the middle.
    const int left = tab.width() < kNarrowTabWidth ? tab.center().x() - 6 : tab.right() - 18;
    return QRect(left, y + 2, 12, 12);
}

int TTabStrip::PageAt(const QPoint& point) const {
    if (!model_) return -1;
    const int visible = model_->PageCount() - 2;
    const int k = VisibleTabAt(point.x(), model_->CurrentTabWidth(), visible);
    return k < 0 ? -1 : k + 1;
}

void TTabStrip::paintEvent(QPaintEvent*) {
    if (!model_) return;
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const int active = model_->ActivePageIndex();
    for (int page = 1; page <= model_->PageCount() - 2; ++page)
        PaintTab(g, page, TabRect(page), page == active);
    if (!dragging_ || active <= 0) return;
    // The dragged tab follows the pointer; a line shows where it would land.
    const int target = PageAt(lastCursor_);
    if (target > 0 && target != active) {
        const QRect place = TabRect(target);
        const int x = target < active ? place.left() : place.right();
        g.fillRect(QRect(x - 1, place.top() + 3, 3, place.height() - 3), QColor("#2f80ed"));
    }
    QRect moving = TabRect(active);
    moving.moveLeft(moving.left() + lastCursor_.x() - pressPoint_.x());
    g.setOpacity(0.85);
    PaintTab(g, active, moving, true);
}

void TTabStrip::PaintTab(QPainter& g, int page, const QRect& tab, bool active) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tab.adjusted(1, 2, -1, 3)), 5, 5);
    g.fillPath(shape, active ? QColor("#fbfbfb") : QColor("#c9d3de"));
    const QPixmap icon = model_->PageIcon(page);
    QRect close = CloseRect(page);
    close.translate(tab.left() - TabRect(page).left(), 0);
    // A narrow tab shows its icon in the middle, or (the active one) its close button.
    const bool narrow = tab.width() < kNarrowTabWidth;
    const int iconLeft = narrow ? tab.center().x() - 8 : tab.left() + 5;
    const bool iconShown = !narrow || close.isNull();
    if (!icon.isNull() && iconShown) g.drawPixmap(iconLeft, tab.top() + 7, 16, 16, icon);
    if (!narrow) {
        QString caption = model_->PageCaption(page);
        if (caption.trimmed().isEmpty()) caption = QStringLiteral("新页面");
        const QFontMetrics metrics = fontMetrics();
        const QString cut = QString::fromStdString(
            CutCaption(caption.toStdString(), tab.width(), [&](const std::string& s) {
                return metrics.horizontalAdvance(QString::fromStdString(s));
            }));
        g.setPen(QColor("#263238"));
        const int y = tab.top() + (kTabHeight - metrics.height()) / 2 + 2;
        g.drawText(QPoint(tab.left() + 25, y + metrics.ascent()), cut);
    }
    if (!close.isNull())
        g.drawPixmap(close.topLeft(), TShellImages::TabClose(close.contains(lastCursor_)));
}

void TTabStrip::mousePressEvent(QMouseEvent* event) {
    if (!model_ || event->button() != Qt::LeftButton) return;
    const int page = PageAt(event->pos());
    // Two presses on the same tab within 300 ms close it (the first one has activated it);
    // presses on two tabs, or on the empty strip, are two single clicks.
    if (page > 0 && page == lastPressPage_ && lastPress_.isValid() && lastPress_.elapsed() < 300) {
        lastPress_.invalidate();
        lastPressPage_ = -1;
        model_->RequestCloseTab(page);
        return;
    }
    lastPress_.start();
    lastPressPage_ = page;
    if (page <= 0) return;
    // A press anywhere on a tab, its close button included, makes it the active tab, so that
    // the release on the close button closes it. A narrow tab gets its button only as it
    // becomes active: a press there was not on a button.
    pressOnClose_ = CloseRect(page).contains(event->pos());
    model_->ActivatePage(page);
    if (!pressOnClose_) {
        pressed_ = true;
        pressPoint_ = event->pos();
    }
}

void TTabStrip::mouseMoveEvent(QMouseEvent* event) {
    lastCursor_ = event->pos();
    if (pressed_ &&
        (event->pos() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        setCursor(Qt::DragMoveCursor);
    }
    update();
}

void TTabStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (!model_) return;
    const bool wasDragging = dragging_;
    pressed_ = dragging_ = false;
    unsetCursor();
    if (event->button() == Qt::LeftButton) {
        if (wasDragging) {
            // Let go well away from the strip: the tab leaves the window.
            if (!rect().adjusted(0, -kDetachDistance, 0, kDetachDistance).contains(event->pos())) {
                model_->DetachActivePage(event->globalPos());
                return;
            }
            const int target = PageAt(event->pos());
            if (target > 0 && target != model_->ActivePageIndex()) model_->MoveActivePage(target);
            return;
        }
        const int active = model_->ActivePageIndex();
        if (pressOnClose_ && active > 0 && CloseRect(active).contains(event->pos()))
            model_->RequestCloseTab(active);
    } else if (event->button() == Qt::MiddleButton) {
        const int page = PageAt(event->pos());
        if (page > 0) model_->RequestCloseTab(page);
    }
}

void TTabStrip::leaveEvent(QEvent*) {
    lastCursor_ = QPoint(-1, -1);
    update();
}

bool TTabStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && model_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int page = PageAt(help->pos());
        if (page > 0) {
            QToolTip::showText(help->globalPos(), model_->PageCaption(page), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}
