#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include "tools/CaptureGeometry.h"

// What the capture tool draws onto its picture.
namespace CaptureDrawing {

enum class TTool { None, Rectangle, Ellipse, Line, Arrow, Pen, Text };

inline QRect ToQRect(const CaptureGeometry::TRect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

// Stroke widths by the width button down (0: none, 1 thin, 2 medium, 3 thick).
int ShapeWidth(int wide);
double ArrowWidth(int wide);

// Every drawing stays inside clip (the selection).
// A hollow rectangle, ellipse or straight line from one point to the other.
void DrawShape(QImage& image, const QRect& clip, TTool tool, QPoint from, QPoint to,
               const QColor& colour, int width);
// An antialiased arrow: a shaft that starts in a point and a filled head at the end, 3 pen
// widths long and 2.5 wide.
void DrawArrow(QImage& image, const QRect& clip, QPointF from, QPointF to, const QColor& colour,
               double penWidth);
void DrawPenStroke(QImage& image, const QRect& clip, QPoint from, QPoint to, const QColor& colour,
                   int width);
// Text word-wrapped in a box, on a transparent background.
void DrawText(QImage& image, const QRect& box, const QString& text, const QFont& font,
              const QColor& colour);

}  // namespace CaptureDrawing
