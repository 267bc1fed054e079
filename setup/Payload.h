#pragma once

#include <functional>
#include <string>
#include <vector>

// The installed layout travels appended to the installer's own program file as a tar.xz
// archive, followed by a trailer "\n<size in bytes>|DRUMLIN-PAYLOAD\n". The installer copies it
// out to its work folder and unpacks it with libarchive.
namespace Payload {

constexpr const char kMark[] = "|DRUMLIN-PAYLOAD\n";

// Writes the archive appended to programPath into `to`. Returns "" or what went wrong.
std::string ExtractAppended(const std::string& programPath, const std::string& to);
// What an unpacking wrote: every file, and the folders it had to create (outermost first).
struct TUnpacked {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// Unpacks the archive into folder with full paths, replacing files an earlier install left.
// Everything is written relative to the folder, opened once, without following a link below
// it. An entry that would land outside the folder (absolute, "..", through a link, a link
// pointing out), a hard link, a device or other special file, a setuid or setgid file, or a
// link or folder where a file goes stops it. What it wrote goes
// into `unpacked` (also when it stops); progress gets the percentage of the archive read.
// Returns "" or what went wrong.
std::string Unpack(const std::string& archive, const std::string& folder, TUnpacked* unpacked,
                   const std::function<void(int)>& progress);

}  // namespace Payload
