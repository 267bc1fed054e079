/*
 * Paints the capture tool's marks straight onto a QImage. Each call opens its own QPainter clipped
 * to the selection, except DrawText, which sets no clip. Rectangles, ellipses, lines and pen
 * strokes are stroked with the given width, while the arrow is a single filled, antialiased
 * polygon. ShapeWidth and ArrowWidth turn the width button state into pixel widths.
 */
#include "tools/ui/CaptureDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace CaptureDrawing {

int ShapeWidth(int wide) {
    // Any value outside 1 to 3, including 0 when no width button is down, gives a 1-pixel stroke.
    return wide >= 1 && wide <= 3 ? wide : 1;
}

double ArrowWidth(int wide) {
    switch (wide) {
        case 1:
            return 6.6;
        case 2:
            return 8.0;
        case 3:
            return 10.0;
        default:
            return 6.0;
    }
}

void DrawShape(QImage& image, const QRect& clip, TTool tool, QPoint from, QPoint to,
               const QColor& colour, int width) {
    QPainter g(&image);
    g.setClipRect(clip);
    g.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    g.setBrush(Qt::NoBrush);
    const QRect box = QRect(from, to).normalized();
    switch (tool) {
        case TTool::Rectangle:
            g.drawRect(box);
            break;
        case TTool::Ellipse:
            g.drawEllipse(box);
            break;
        case TTool::Line:
            g.drawLine(from, to);
            break;
        default:
            break;
    }
}

void DrawArrow(QImage& image, const QRect& clip, QPointF from, QPointF to, const QColor& colour,
               double penWidth) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Below one pixel there is no usable direction for the unit vector, so nothing is drawn.
    if (length < 1) return;
    const QPointF unit = d / length;
    const QPointF normal(-unit.y(), unit.x());
    // The head is 3 pen widths long but never longer than the arrow. For example, pen 8 on a
    // 100-pixel arrow gives a 24-pixel head with half-width 10, its base 76 pixels from the start.
    // A 20-pixel arrow gets a 20-pixel head whose base is the start point.
    const double headLength = std::min(3.0 * penWidth, length);
    const double headHalf = 2.5 * penWidth / 2;
    const QPointF base = to - unit * headLength;
    // The shaft widens from a point at the start (the triangular cap) to the pen width.
    QPainterPath arrow;
    arrow.moveTo(from);
    arrow.lineTo(base + normal * (penWidth / 4));
    arrow.lineTo(base + normal * headHalf);
    arrow.lineTo(to);
    arrow.lineTo(base - normal * headHalf);
    arrow.lineTo(base - normal * (penWidth / 4));
    arrow.closeSubpath();
    QPainter g(&image);
    g.setClipRect(clip);
    g.setRenderHint(QPainter::Antialiasing);
    g.fillPath(arrow, colour);
}

void DrawPenStroke(QImage& image, const QRect& clip, QPoint from, QPoint to, const QColor& colour,
                   int width) {
    QPainter g(&image);
    g.setClipRect(clip);
    g.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawLine(from, to);
}

void DrawText(QImage& image, const QRect& box, const QString& text, const QFont& font,
              const QColor& colour) {
    QPainter g(&image);
    g.setFont(font);
    g.setPen(colour);
    g.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace CaptureDrawing
