/*
 * Turns one download record into what its list row shows: the hit boxes, the file name, the type
 * picture, the status text and how much of the bar is filled. The window calls Zones both to paint
 * the row and to hit-test clicks and hovers, so the boxes it draws and the boxes it tests match
 * only because both callers pass the same width and text height.
 */
#include "downloads/ui/DownloadRows.h"

#include "common/FileUtils.h"
#include "common/TextUtils.h"

namespace DownloadRows {

// With kRowHeight 44 and kImageSize 20, centred is 12. In a row 621 wide, pause sits at x 546 and
// remove at x 571. Finished rows have no pause box; they get fixed open-file and open-folder
// boxes, centred on the text height, instead.
TZones Zones(uint8_t state, int width, int textHeight) {
    TZones zones;
    const int centred = (kRowHeight - kImageSize) / 2;
    if (state == TDownloadInfo::kFinished) {
        const int y = (kRowHeight - textHeight) / 2;
        zones.openFile = {470, y, 40, 20};
        zones.openFolder = {520, y, 60, 20};
    } else {
        zones.pause = {width - 75, centred, kImageSize, kImageSize};
    }
    zones.remove = {width - 50, centred, kImageSize, kImageSize};
    return zones;
}

std::string NameOf(const TDownloadInfo& row) {
    const size_t slash = row.FileName.find_last_of('/');
    return slash == std::string::npos ? row.FileName : row.FileName.substr(slash + 1);
}

int TypeImage(const TDownloadInfo& row) {
    const std::string name = NameOf(row);
    // rfind takes only the last extension, so "a.tar.gz" is looked up as ".gz"; a name with no dot
    // is looked up as an empty string.
    const size_t dot = name.rfind('.');
    return GetFileTypeIndex(dot == std::string::npos ? std::string() : name.substr(dot));
}

std::string RightText(const TDownloadInfo& row) {
    if (row.State == TDownloadInfo::kDownloading && !row.Speed.empty()) return row.Speed;
    if (row.State == TDownloadInfo::kFinished) return FormatFileSize(row.TotalSize) + " - 0K/S";
    // Stopped: how much is on disk, and why it stopped when it failed.
    const std::string onDisk = FormatFileSize(row.Position) + "/" +
                               (row.TotalSize > 0 ? FormatFileSize(row.TotalSize) : "?");
    // An empty reason means the user paused the download; a reason means it failed.
    return row.Reason.empty() ? "已暂停 " + onDisk : "失败：" + row.Reason + " " + onDisk;
}

int ProgressWidth(const TDownloadInfo& row, int barWidth) {
    if (row.TotalSize <= 0 || row.Position <= 0 || barWidth <= 0) return 0;
    // The product is taken in 64 bits, and Position is capped at the total. For example, a bar 400
    // wide with 250 of 1000 bytes gives 100.
    const int64_t filled =
        static_cast<int64_t>(barWidth) * std::min(row.Position, row.TotalSize) / row.TotalSize;
    return static_cast<int>(filled);
}

int NameWidth(uint8_t state) {
    return state == TDownloadInfo::kFinished ? 420 : 380;
}

}  // namespace DownloadRows
