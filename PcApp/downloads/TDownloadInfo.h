#pragma once

#include <cstdint>
#include <string>

// The record of one download as the worker, the queue, the manager window and the
// new-download path exchange it.
struct TDownloadInfo {
    // What the record has always held: longer names and addresses are refused, never cut.
    static constexpr size_t kFileNameCapacity = 260;
    static constexpr size_t kUrlCapacity = 1000;

    static constexpr uint8_t kPaused = 0;
    static constexpr uint8_t kFinished = 1;
    static constexpr uint8_t kDownloading = 2;

    std::string FileName;   // full path of the target file
    std::string Url;        // the key of the download, exactly as given
    int64_t Position = 0;   // bytes in the file so far
    int64_t TotalSize = 0;  // 0 when unknown
    uint8_t State = kPaused;
    std::string Speed;     // the progress line of a running download
    std::string Reason{};  // why it stopped without finishing, as the user reads it; "" otherwise
};
