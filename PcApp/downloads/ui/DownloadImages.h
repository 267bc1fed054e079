#pragma once

#include <QPixmap>

// The download windows' pictures (DownloadRows::TImage), drawn once.
QPixmap DownloadImage(int image);
