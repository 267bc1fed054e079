#pragma once

#include <cstdint>
#include <string>

#include "downloads/TDownloadInfo.h"

// What one row of the download manager shows and where its clickable areas are, in plain
// numbers (row coordinates: x from the row's left, y from its top).
namespace DownloadRows {

constexpr int kRowHeight = 44;

struct TBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool Contains(int px, int py) const {
        return !Empty() && px >= x && px < x + w && py >= y && py < y + h;
    }
};

struct TZones {
    TBox openFile, openFolder, pause, remove;
};

enum TImage {
    kDefault = 0,
    kVideo,
    kWord,
    kExe,
    kAudio,
    kPdf,
    kImage,
    kPpt,
    kRar,
    kTxt,
    kExcel,
    kZip,
    kSafe,
    kUnSafe,
    kFile,
    kPath,
    kContinue,
    kPause,
    kDelete,
};
constexpr int kImageSize = 20;

// The clickable areas of a row of this state in a list this wide; textHeight is the height of
// the row font's "啊".
TZones Zones(uint8_t state, int width, int textHeight);
// The file name part of the row's path, as the row shows it.
std::string NameOf(const TDownloadInfo& row);
// The type image of the row's file.
int TypeImage(const TDownloadInfo& row);
// The text right of the progress bar: the speed line downloading, "<total> - 0K/S" finished;
// stopped, the bytes on disk of the total, after "已暂停" or "失败：" and the reason.
std::string RightText(const TDownloadInfo& row);
// The filled part of a progress bar this wide; nothing while the total is unknown.
int ProgressWidth(const TDownloadInfo& row, int barWidth);
// How wide a row's name may be drawn.
int NameWidth(uint8_t state);

}  // namespace DownloadRows
