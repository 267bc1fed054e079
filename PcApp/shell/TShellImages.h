#pragma once

#include <QIcon>
#include <QPixmap>

// The shell's small pictures, drawn at run time so that no image files are needed.
namespace TShellImages {

QPixmap UrlLock();
QPixmap UrlEarth();
QPixmap Kernel(int engine);  // 0 Chromium, 1 IE
QPixmap Loading();
QPixmap Options();
QPixmap FavIcon();
QPixmap TabClose(bool hover);
QPixmap Safe();
QPixmap Search();
// The search engines' marks, by engine index (0 360搜索, 1 Google, 2 Bing, 3 百度).
QPixmap SearchEngine(int engine);
QIcon AppIcon();

}  // namespace TShellImages
