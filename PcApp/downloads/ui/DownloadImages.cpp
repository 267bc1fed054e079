/*
 * Draws each picture of the download windows with QPainter the first time it is asked for, and
 * keeps it for the life of the process. DownloadImage looks the number up in a static hash and,
 * when it is missing, calls Draw. Draw sends each file-type number to TypeIcon, which makes a
 * 32x36 page with a labelled band, and every other number to Glyph, which makes a kImageSize
 * square. A number Glyph does not handle gives a transparent square, and that square is cached
 * like any other.
 */
#include "downloads/ui/DownloadImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "downloads/ui/DownloadRows.h"

namespace {

using namespace DownloadRows;

// A page with a folded corner, a coloured band and a short label.
QPixmap TypeIcon(const QColor& colour, const QString& label) {
    // The page is 32x36, not kImageSize, so callers draw type icons into a 32x36 target, as
    // PaintRow does.
    QPixmap pixmap(32, 36);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    // The outline cuts the page's top-right corner from (22,1) to (30,9); the two lines after the
    // stroke draw the inner edges of that fold.
    page.moveTo(4, 1);
    page.lineTo(22, 1);
    page.lineTo(30, 9);
    page.lineTo(30, 35);
    page.lineTo(4, 35);
    page.closeSubpath();
    g.fillPath(page, QColor("#fafafa"));
    g.setPen(QPen(QColor("#9e9e9e"), 1));
    g.drawPath(page);
    g.drawLine(22, 1, 22, 9);
    g.drawLine(22, 9, 30, 9);
    // The band starts at x=1, three pixels left of the page edge at x=4, so it sticks out past the
    // page; the label is centred in the same rectangle.
    g.fillRect(QRect(1, 18, 26, 11), colour);
    QFont font = g.font();
    font.setPixelSize(8);
    font.setBold(true);
    g.setFont(font);
    g.setPen(Qt::white);
    g.drawText(QRect(1, 18, 26, 11), Qt::AlignCenter, label);
    return pixmap;
}

// Draws the small pictures in a 20x20 square: the row buttons, and the badges that show a domain's
// status.
QPixmap Glyph(int image) {
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    switch (image) {
        case kSafe:
        // Both badges share one shield outline and differ only in fill and in the white mark: a
        // tick for kSafe, a bar and dot for kUnSafe.
        case kUnSafe: {
            QPainterPath shield;
            shield.moveTo(10, 1);
            shield.lineTo(18, 4);
            shield.cubicTo(18, 12, 15, 16, 10, 19);
            shield.cubicTo(5, 16, 2, 12, 2, 4);
            shield.closeSubpath();
            g.fillPath(shield, image == kSafe ? QColor("#2e7d32") : QColor("#c62828"));
            g.setPen(QPen(Qt::white, 2));
            if (image == kSafe) {
                g.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(9, 13), QPointF(14, 7)}));
            } else {
                g.drawLine(10, 5, 10, 11);
                g.drawPoint(10, 14);
            }
            break;
        }
        case kFile:
            g.setPen(QPen(QColor("#1565c0"), 1.5));
            g.drawRect(QRectF(5, 2, 10, 15));
            g.drawLine(7, 7, 13, 7);
            g.drawLine(7, 10, 13, 10);
            g.drawLine(7, 13, 11, 13);
            break;
        case kPath:
            g.setPen(Qt::NoPen);
            g.setBrush(QColor("#f9a825"));
            g.drawRoundedRect(QRectF(2, 5, 16, 11), 2, 2);
            g.drawRect(QRectF(2, 3, 7, 4));
            break;
        case kContinue:
            g.setPen(Qt::NoPen);
            g.setBrush(QColor("#2e7d32"));
            g.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(16, 10), QPointF(6, 16)}));
            break;
        case kPause:
            g.fillRect(QRect(5, 4, 3, 12), QColor("#1565c0"));
            g.fillRect(QRect(12, 4, 3, 12), QColor("#1565c0"));
            break;
        case kDelete:
            g.setPen(QPen(QColor("#757575"), 2));
            g.drawLine(5, 5, 15, 15);
            g.drawLine(15, 5, 5, 15);
            break;
        // Any other number leaves the square transparent.
        default:
            break;
    }
    return pixmap;
}

QPixmap Draw(int image) {
    switch (image) {
        case kVideo:
            return TypeIcon(QColor("#6a1b9a"), "VID");
        case kWord:
            return TypeIcon(QColor("#1565c0"), "DOC");
        case kExe:
            return TypeIcon(QColor("#455a64"), "EXE");
        case kAudio:
            return TypeIcon(QColor("#ad1457"), "MP3");
        case kPdf:
            return TypeIcon(QColor("#c62828"), "PDF");
        case kImage:
            return TypeIcon(QColor("#00838f"), "IMG");
        case kPpt:
            return TypeIcon(QColor("#d84315"), "PPT");
        case kRar:
            return TypeIcon(QColor("#5d4037"), "RAR");
        case kTxt:
            return TypeIcon(QColor("#616161"), "TXT");
        case kExcel:
            return TypeIcon(QColor("#2e7d32"), "XLS");
        case kZip:
            return TypeIcon(QColor("#795548"), "ZIP");
        case kDefault:
            // kDefault gets the band with no label, for files whose type has no picture of its
            // own.
            return TypeIcon(QColor("#90a4ae"), "");
        default:
            return Glyph(image);
    }
}

}  // namespace

QPixmap DownloadImage(int image) {
    // The cache is a function-local static with no lock, so calls belong on the thread that
    // paints.
    static QHash<int, QPixmap> drawn;
    auto it = drawn.find(image);
    // insert returns an iterator to the new entry, so a hit and a miss both end at the same
    // dereference; a pixmap is drawn at most once per number.
    if (it == drawn.end()) it = drawn.insert(image, Draw(image));
    return *it;
}
