#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A file a page offers for download, as the new-download path hands it on: WM_NEW_DOWNLOAD's
// payload.
struct TDownloadOffer {
    std::string url;
    std::string fileName;   // the suggested name, already a safe plain file name
    int64_t totalSize = 0;  // 0 when unknown
    // What the requests for the file carry (the page's cookies, the referring page) and the
    // engine's user agent; held for this run only.
    std::vector<std::string> headers;
    std::string userAgent;
};
