/*
 * Decides from a page's HTML whether it needs the compatibility engine. Visible lowers the text
 * and cuts out comments, scripts and styles. ForEachTag then hands each start tag's text to a
 * check that reads its values with Attribute. A last pass looks for the listed phrases, which are
 * written in lowercase because the text is. The header alone can decide before any parsing.
 */
#include "shell/page/EngineHints.h"

#include <cctype>

#include "common/TextUtils.h"

namespace EngineHints {
namespace {

// The lowered text without scripts, styles and comments.
std::string Visible(const std::string& html) {
    const std::string lower = LowerAscii(html);
    std::string out;
    out.reserve(lower.size());
    size_t i = 0;
    while (i < lower.size()) {
        size_t end = std::string::npos;
        // An unclosed comment, script or style drops the rest of the document: "a<!--x-->b" gives
        // "ab", while "a<!--x" gives "a".
        if (lower.compare(i, 4, "<!--") == 0) {
            end = lower.find("-->", i + 4);
            end = end == std::string::npos ? lower.size() : end + 3;
        } else if (lower.compare(i, 7, "<script") == 0) {
            end = lower.find("</script", i + 7);
            end = end == std::string::npos ? lower.size() : end + 8;
        } else if (lower.compare(i, 6, "<style") == 0) {
            end = lower.find("</style", i + 6);
            end = end == std::string::npos ? lower.size() : end + 7;
        }
        if (end != std::string::npos) {
            i = end;
            continue;
        }
        out += lower[i++];
    }
    return out;
}

// The value of an attribute within one tag's text (lowered), or "".
std::string Attribute(const std::string& tag, const std::string& name) {
    for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        // The name must start the tag or follow whitespace, so "data-classid=" does not count as
        // classid.
        if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        // A quoted value runs to the matching quote, an unquoted one to whitespace or '>':
        // content=IE=8 gives "ie=8".
        const char quote = i < tag.size() && (tag[i] == '"' || tag[i] == '\'') ? tag[i] : 0;
        if (quote) ++i;
        size_t j = i;
        while (j < tag.size() &&
               (quote ? tag[j] != quote
                      : !std::isspace(static_cast<unsigned char>(tag[j])) && tag[j] != '>'))
            ++j;
        return tag.substr(i, j - i);
    }
    return {};
}

// Each start tag of that name, as its text up to '>'.
template <typename F>
void ForEachTag(const std::string& text, const std::string& name, F visit) {
    const std::string open = "<" + name;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t after = at + open.size();
        // Tags such as "<objects" or "<metadata" are not the tags asked for.
        if (after < text.size() && std::isalnum(static_cast<unsigned char>(text[after]))) continue;
        // The tag's text stops at the first '>', even one inside a quoted value.
        const size_t close = text.find('>', at);
        visit(text.substr(at, (close == std::string::npos ? text.size() : close) - at));
    }
}

}  // namespace

bool NamesOldIeMode(const std::string& value) {
    const std::string lower = LowerAscii(value);
    // Only the text after the first "ie=" counts: "IE=EmulateIE7" and "IE=8" are old modes, while
    // "IE=edge,chrome=1" is not.
    const size_t ie = lower.find("ie=");
    if (ie == std::string::npos) return false;
    const std::string mode = lower.substr(ie + 3);
    if (StartsWith(mode, "emulateie")) return true;
    return !mode.empty() && std::isdigit(static_cast<unsigned char>(mode[0]));
}

bool NeedsCompatibility(const std::string& html, const std::string& uaCompatibleHeader) {
    if (NamesOldIeMode(uaCompatibleHeader)) return true;
    const std::string text = Visible(html);
    bool found = false;
    ForEachTag(text, "object", [&found](const std::string& tag) {
        // The classid is trimmed first, so leading spaces before "clsid:" still count.
        if (StartsWith(Trim(Attribute(tag, "classid")), "clsid:")) found = true;
    });
    ForEachTag(text, "meta", [&found](const std::string& tag) {
        // The http-equiv value must match exactly; it is not trimmed.
        if (Attribute(tag, "http-equiv") == "x-ua-compatible" &&
            NamesOldIeMode(Attribute(tag, "content")))
            found = true;
    });
    if (found) return true;
    for (const char* ask : {"请使用ie浏览器", "请使用ie内核", "仅支持ie"})
        if (text.find(ask) != std::string::npos) return true;
    return false;
}

}  // namespace EngineHints
