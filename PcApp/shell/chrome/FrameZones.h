#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// Where a press on the frameless window moves or sizes it, as plain geometry.
namespace FrameZones {

constexpr int kBorder = 6;

// The borders a position (in window coordinates) is on: none inside, one edge on a side, two
// in a corner.
Qt::Edges EdgesAt(QPoint pos, QSize window, int border = kBorder);
// The cursor for sizing at those edges (the arrow when none).
Qt::CursorShape CursorFor(Qt::Edges edges);
// The empty part of the tab strip, which moves the window: right of the new-tab button,
// left of the window buttons, within the tab row.
bool IsCaption(QPoint pos, int newTabRight, int buttonsLeft, int rowHeight);
// The window after dragging its edges by delta, no smaller than minimum; the opposite edges
// stay where they were.
QRect Resized(QRect start, Qt::Edges edges, QPoint delta, QSize minimum);

}  // namespace FrameZones
