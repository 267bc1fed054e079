/*
 * Draws every shell picture with QPainter at run time. Each function takes a transparent square
 * from Canvas (16 pixels unless told otherwise), turns on antialiasing and paints fixed shapes in
 * fixed colours, so each call paints a fresh pixmap. Qt's arc and pie angles count sixteenths of a
 * degree, counter-clockwise from three o'clock, which is why they appear multiplied by 16.
 */
#include "shell/TShellImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The transparent fill matters because a new QPixmap's contents are undefined, and the pictures
// paint only their own shapes.
QPixmap Canvas(int size = 16) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

namespace TShellImages {

QPixmap UrlLock() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor("#2e7d32"), 1.6));
    // The shackle is the upper half (0 to 180 degrees) of a 7 by 8 ellipse, and its two legs run
    // down into the body below.
    g.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    g.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    g.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    // The filled body covers rows 7 to 15, over the lower ends of the legs.
    g.fillRect(QRectF(3, 7, 10, 8), QColor("#2e7d32"));
    return p;
}

QPixmap UrlEarth() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor("#1565c0"), 1.2));
    g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    // A narrower ellipse inside the circle gives the meridians, and the line at y 8 is the
    // equator.
    g.drawEllipse(QRectF(5, 1.5, 6, 13));
    g.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    return p;
}

QPixmap Kernel(int engine) {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Any value other than 0 draws the second mark, not only 1.
    if (engine == 0) {
        const QColor colours[] = {QColor("#db4437"), QColor("#f4b400"), QColor("#0f9d58")};
        for (int i = 0; i < 3; ++i) {
            g.setBrush(colours[i]);
            g.setPen(Qt::NoPen);
            // Three 120-degree slices starting at twelve o'clock (90 degrees) fill the whole
            // 14-pixel disc; the white and blue discs drawn after them cover its middle.
            g.drawPie(QRectF(1, 1, 14, 14), (90 + i * 120) * 16, 120 * 16);
        }
        // The pen is still NoPen from the loop, so both discs have no outline.
        g.setBrush(Qt::white);
        g.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        g.setBrush(QColor("#4285f4"));
        g.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    } else {
        g.setPen(QPen(QColor("#1e88e5"), 2.2));
        g.drawEllipse(QRectF(2, 3, 12, 11));
        g.setFont(QFont(QStringLiteral("Sans"), 8, QFont::Bold));
        g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("e"));
    }
    return p;
}

QPixmap Loading() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor("#90a4ae"), 2));
    g.drawEllipse(QRectF(2, 2, 12, 12));
    g.setPen(QPen(QColor("#1e88e5"), 2));
    // A blue 120-degree arc runs counter-clockwise from the top over the grey ring; it is one
    // still frame.
    g.drawArc(QRectF(2, 2, 12, 12), 90 * 16, 120 * 16);
    return p;
}

QPixmap Options() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor("#546e7a"), 3, Qt::SolidLine, Qt::RoundCap));
    // Four lines through the centre at 0, 45, 90 and 135 degrees give eight spokes. Save and
    // restore undo each translate and rotate, so every turn starts from the unrotated painter.
    for (int i = 0; i < 4; ++i) {
        g.save();
        g.translate(8, 8);
        g.rotate(45 * i);
        g.drawLine(QPointF(-6, 0), QPointF(6, 0));
        g.restore();
    }
    // The outlined white disc covers the inner ends of the spokes.
    g.setBrush(Qt::white);
    g.setPen(QPen(QColor("#546e7a"), 1.5));
    g.drawEllipse(QRectF(5, 5, 6, 6));
    return p;
}

QPixmap FavIcon() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor("#78909c"), 1));
    g.setBrush(QColor("#eceff1"));
    g.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
    g.drawLine(QPointF(5, 5.5), QPointF(11, 5.5));
    g.drawLine(QPointF(5, 8.5), QPointF(11, 8.5));
    g.drawLine(QPointF(5, 11.5), QPointF(9, 11.5));
    return p;
}

QPixmap TabClose(bool hover) {
    // At 12 pixels this is smaller than the other pictures. Hover adds a red disc behind a white
    // cross; otherwise a grey cross is drawn on transparency.
    QPixmap p = Canvas(12);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (hover) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor("#e53935"));
        g.drawEllipse(QRectF(0, 0, 12, 12));
    }
    g.setPen(QPen(hover ? Qt::white : QColor("#607d8b"), 1.5));
    g.drawLine(QPointF(3.5, 3.5), QPointF(8.5, 8.5));
    g.drawLine(QPointF(8.5, 3.5), QPointF(3.5, 8.5));
    return p;
}

QPixmap Safe() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    // The shield runs from the top point to the right shoulder, curves down to the bottom point at
    // (8, 15) and back up to the left shoulder, and is filled; a white check mark is drawn over
    // it.
    shield.moveTo(8, 1);
    shield.lineTo(14, 3.5);
    shield.cubicTo(14, 10, 11, 13.5, 8, 15);
    shield.cubicTo(5, 13.5, 2, 10, 2, 3.5);
    shield.closeSubpath();
    g.fillPath(shield, QColor("#2e9d5b"));
    g.setPen(QPen(Qt::white, 1.6));
    g.drawLine(QPointF(5, 8), QPointF(7.3, 10.5));
    g.drawLine(QPointF(7.3, 10.5), QPointF(11.5, 5.5));
    return p;
}

QPixmap Search() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor("#455a64"), 1.8));
    // The lens and a round-capped handle at 45 degrees form the search mark.
    g.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    g.setPen(QPen(QColor("#455a64"), 2.4, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(10, 10), QPointF(14, 14));
    return p;
}

QIcon AppIcon() {
    // A single 64-pixel picture is wrapped in a QIcon, which Qt scales for the other sizes.
    QPixmap p = Canvas(64);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor("#1e88e5"));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(2, 2, 60, 60));
    g.setPen(Qt::white);
    g.setFont(QFont(QStringLiteral("Sans"), 30, QFont::Bold));
    g.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(p);
}

}  // namespace TShellImages

QPixmap TShellImages::SearchEngine(int engine) {
    static const struct {
        const char* colour;
        const char* mark;
    } kMarks[] = {{"#19b955", "3"}, {"#4285f4", "G"}, {"#00809d", "B"}, {"#2932e1", "百"}};
    // An index outside 0 to 3 falls back to the last entry, so -1 and 7 both draw kMarks[3].
    const auto& m = kMarks[engine >= 0 && engine < 4 ? engine : 3];
    // This mark uses its own 20-pixel square instead of Canvas. It has an 18-pixel disc with an
    // 11-pixel bold mark centred on it; the mark is read as UTF-8, so a non-Latin character draws
    // correctly.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(m.colour));
    g.drawEllipse(QRectF(1, 1, 18, 18));
    QFont font = g.font();
    font.setPixelSize(11);
    font.setBold(true);
    g.setFont(font);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QString::fromUtf8(m.mark));
    return pixmap;
}
