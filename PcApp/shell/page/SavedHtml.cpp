/*
 * Rewrites a saved page's UTF-8 text so that it declares UTF-8. ForFile lowers a copy once and
 * searches only the part that may declare: up to "</head", else up to "<body", else the first 4096
 * bytes. FindMetaCharset and AfterHeadTag return offsets into that lowered copy, and ForFile
 * applies them to the untouched text, so the lowering must keep every byte in its place.
 */
#include "shell/page/SavedHtml.h"

#include <algorithm>
#include <cctype>

#include "common/TextUtils.h"

namespace SavedHtml {
namespace {

const char kDeclaration[] = "<meta charset=\"utf-8\">";

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           c == '.';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where the character set's name of a META element lies in the lowered text, as [begin, end).
bool FindMetaCharset(const std::string& head, size_t& begin, size_t& end) {
    for (size_t tag = head.find("<meta"); tag != std::string::npos;
         tag = head.find("<meta", tag + 5)) {
        const size_t close = head.find('>', tag);
        const size_t stop = close == std::string::npos ? head.size() : close;
        // Only a "charset" before the tag's '>' counts, and one not followed by '=' is passed
        // over. Example: in <meta http-equiv="content-type" content="text/html; charset=gbk"> the
        // name found is "gbk".
        for (size_t at = head.find("charset", tag); at != std::string::npos && at < stop;
             at = head.find("charset", at + 7)) {
            size_t i = at + 7;
            while (i < stop && IsBlank(head[i])) ++i;
            if (i >= stop || head[i] != '=') continue;
            ++i;
            while (i < stop && (IsBlank(head[i]) || head[i] == '"' || head[i] == '\'')) ++i;
            size_t j = i;
            while (j < stop && IsNameChar(head[j])) ++j;
            if (j == i) continue;
            begin = i;
            end = j;
            return true;
        }
    }
    return false;
}

// Just after the head's start tag, or npos.
size_t AfterHeadTag(const std::string& head) {
    for (size_t tag = head.find("<head"); tag != std::string::npos;
         tag = head.find("<head", tag + 5)) {
        // '\0' when "<head" ends the text, which fails the test below.
        const char next = tag + 5 < head.size() ? head[tag + 5] : '\0';
        if (next != '>' && !IsBlank(next)) continue;  // <header> is not the head
        const size_t close = head.find('>', tag);
        if (close != std::string::npos) return close + 1;
    }
    return std::string::npos;
}

}  // namespace

std::string ForFile(const std::string& utf8Html) {
    // Only the head declares; the same words in a script or the body are text.
    const std::string lower = LowerAscii(utf8Html);
    size_t headEnd = lower.find("</head");
    if (headEnd == std::string::npos) headEnd = lower.find("<body");
    if (headEnd == std::string::npos) headEnd = std::min<size_t>(lower.size(), 4096);
    const std::string head = lower.substr(0, headEnd);

    std::string out = utf8Html;
    size_t begin = 0;
    size_t end = 0;
    // Only the name is replaced, so the rest of the element stays as it was, in either the charset
    // form or the content-type form.
    if (FindMetaCharset(head, begin, end)) {
        out.replace(begin, end - begin, "utf-8");
    } else if (const size_t at = AfterHeadTag(head); at != std::string::npos) {
        out.insert(at, kDeclaration);
    } else {
        // With no head start tag in the searched part, the declaration goes first in the file.
        out.insert(0, kDeclaration);
    }
    return out;
}

}  // namespace SavedHtml
