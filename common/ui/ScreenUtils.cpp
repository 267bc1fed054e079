/*
 * Helpers for screen size, window centring, finding a widget's tab page and making bordered
 * thumbnails, reading the primary screen or the image file directly.
 */
#include "common/ui/ScreenUtils.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

void GetScreenResolution(int& width, int& height) {
    width = height = 0;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Physical pixels: a 1280x800 logical screen at ratio 2 gives 2560x1600.
        const QSize size = screen->size() * screen->devicePixelRatio();
        width = size.width();
        height = size.height();
    }
}

QWidget* FindControlByWindow(QWidget* window) {
    // Starts with the widget itself, then climbs its parents.
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w->property("TabPage").toBool()) return w;
    return nullptr;
}

QImage MakeThumbnail(const QString& picture, const QString& target, int size, bool save) {
    // An existing target gives a null image even when save is off.
    if (QFileInfo::exists(target)) return {};
    QImage source(picture);
    if (source.isNull() || size < 3) return {};
    int width = size;
    int height = size;
    // The longer side takes size: 800x600 at size 100 gives 100x75.
    if (source.width() >= source.height()) {
        height = static_cast<int>(std::lround(double(size) * source.height() / source.width()));
    } else {
        width = static_cast<int>(std::lround(double(size) * source.width() / source.height()));
    }
    // At least 3 by 3, so the one-pixel margin leaves a drawing area.
    QImage result(std::max(width, 3), std::max(height, 3), QImage::Format_RGB888);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(1, 1, result.width() - 2, result.height() - 2), source);
    painter.end();
    if (save) result.save(target);
    return result;
}

void CenterOnScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}
