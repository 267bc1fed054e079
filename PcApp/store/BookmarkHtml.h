#pragma once

#include <functional>
#include <string>

// One anchor or folder of a bookmark file.
struct TBookmarkItem {
    bool folder = false;   // a heading that names the list after it
    int parent = -1;       // the position of its folder among the items; -1 at the top
    bool toolbar = false;  // the folder another browser shows as its bookmarks bar
    std::string href;    // as written (trimmed, entities decoded); never resolved against a folder
    std::string favPos;  // the FAV_POS attribute as written ("" when absent)
    std::string text;    // the anchor's or heading's text content, entities decoded
};

// Hands on the anchors with an address and the folders of a bookmark file (the Netscape format
// of any browser, or any HTML page) in document order, a folder before its content, each as
// soon as it is whole: nothing of the file is kept beyond its text. A folder is an H3 heading
// followed by a DL list; a list without a heading adds no level; an item's parent is its
// folder's position among the items handed on. The bytes are decoded by the BOM, else by the
// charset a META element declares (gb2312 and gbk through GB18030; a UTF-16 or UTF-32
// declaration is read as UTF-8, as HTML does), else as UTF-8, else as GB18030.
// The scan is flat and linear: nesting depth, unclosed elements and binary garbage cost
// nothing beyond one pass over the text and a stack of list positions. The bytes are taken:
// UTF-8, what browsers export, is read where it lies, so the file is held once, not twice.
void ScanBookmarkHtml(std::string bytes,
                      const std::function<void(const TBookmarkItem& item)>& onItem);

// The charset parameter of a Content-Type value (a header, a META's content), lower case, or "".
std::string CharsetOfContent(const std::string& content);
// The charset a META element in the first 4 KB declares, lower case, or "".
std::string DeclaredMetaCharset(const std::string& bytes);

// "&", "<", ">" and double quotes as HTML character references.
std::string EscapeHtml(const std::string& text);
