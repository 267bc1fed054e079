#pragma once

#include <string>
#include <vector>

// One anchor of a bookmark file.
struct TBookmarkAnchor {
    std::string href;    // resolved against the file's own location
    std::string favPos;  // the FAV_POS attribute as written ("" when absent)
    std::string text;    // the anchor's text content, entities decoded
};

// The anchors of a bookmark file (the Netscape format or any HTML page) in document order.
// The bytes are decoded by the charset the file declares (gb2312, gbk and gb18030 through
// GB18030), else as UTF-8, else as GB18030.
std::vector<TBookmarkAnchor> ParseBookmarkHtml(const std::string& bytes,
                                               const std::string& filePath);

// "&", "<", ">" and double quotes as HTML character references.
std::string EscapeHtml(const std::string& text);
