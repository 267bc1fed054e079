#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Width and height of the primary screen's current mode; 0, 0 when there is none.
void GetScreenResolution(int& width, int& height);
// Places a window in the middle of the screen's available area.
void CenterOnScreen(QWidget* window);
// The tab page widget (property "TabPage" set) that holds the widget, or nullptr.
QWidget* FindControlByWindow(QWidget* window);
// A picture scaled so that its longer side is size pixels, with a one-pixel margin, on a
// white 24-bit image; saved to target when save is set. Null when target already exists or
// the picture cannot be read.
QImage MakeThumbnail(const QString& picture, const QString& target, int size, bool save);
