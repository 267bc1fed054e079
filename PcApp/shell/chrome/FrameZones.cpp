/*
 * Geometry for a frameless window: which borders a point touches, the sizing cursor for them,
 * whether a point lies on the draggable empty part of the tab strip, and the rectangle after its
 * edges are dragged. Each function takes plain values and keeps no state, so the window code feeds
 * it positions and sizes and applies the results.
 */
#include "shell/chrome/FrameZones.h"

#include <algorithm>

namespace FrameZones {

Qt::Edges EdgesAt(QPoint pos, QSize window, int border) {
    Qt::Edges edges;
    const int x = pos.x();
    const int y = pos.y();
    // A point outside the window touches no edge; the bounds include width and height themselves.
    if (x < 0 || y < 0 || x > window.width() || y > window.height()) return edges;
    if (x <= border) edges |= Qt::LeftEdge;
    if (x >= window.width() - border) edges |= Qt::RightEdge;
    if (y <= border) edges |= Qt::TopEdge;
    if (y >= window.height() - border) edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape CursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    // Corners are tested before single edges, so two edges give a diagonal cursor: top-left and
    // bottom-right share one, top-right and bottom-left the other.
    if ((top && left) || (bottom && right)) return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    if (top || bottom) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

bool IsCaption(QPoint pos, int newTabRight, int buttonsLeft, int rowHeight) {
    // The x bounds are strict, so the new-tab button's right edge and the buttons' left edge are
    // not caption.
    return pos.y() >= 0 && pos.y() < rowHeight && pos.x() > newTabRight && pos.x() < buttonsLeft;
}

QRect Resized(QRect start, Qt::Edges edges, QPoint delta, QSize minimum) {
    QRect r = start;
    // Each moved edge is clamped so the size stays at least minimum. E.g. left 100, right 899,
    // minimum width 400, delta.x 600: left = min(700, 500) = 500, so the width is 400.
    if (edges & Qt::LeftEdge)
        r.setLeft(std::min(start.left() + delta.x(), start.right() - minimum.width() + 1));
    if (edges & Qt::RightEdge)
        r.setRight(std::max(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        r.setTop(std::min(start.top() + delta.y(), start.bottom() - minimum.height() + 1));
    if (edges & Qt::BottomEdge)
        r.setBottom(std::max(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return r;
}

}  // namespace FrameZones
