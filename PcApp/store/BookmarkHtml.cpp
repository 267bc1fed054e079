#include "store/BookmarkHtml.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/TextUtils.h"

namespace {

using TAttributes = std::vector<std::pair<std::string, std::string>>;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

void AppendUtf8(uint32_t code, std::string& out) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The named references bookmark exporters and hand-written pages use; others stay as written.
struct TNamedReference {
    const char* name;
    uint32_t code;
};
constexpr TNamedReference kNamedReferences[] = {
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},    {"nbsp", 0xA0},     {"copy", 0xA9},     {"reg", 0xAE},
    {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014},  {"ndash", 0x2013},
    {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"laquo", 0xAB},   {"raquo", 0xBB},    {"middot", 0xB7},   {"bull", 0x2022},
    {"times", 0xD7},   {"divide", 0xF7},   {"yen", 0xA5},      {"euro", 0x20AC},
    {"pound", 0xA3},   {"cent", 0xA2},     {"sect", 0xA7},     {"deg", 0xB0},
    {"plusmn", 0xB1},  {"para", 0xB6},     {"iexcl", 0xA1},    {"iquest", 0xBF},
    {"shy", 0xAD},     {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009},
    {"zwnj", 0x200C},  {"zwj", 0x200D},    {"larr", 0x2190},   {"rarr", 0x2192},
    {"uarr", 0x2191},  {"darr", 0x2193},   {"hearts", 0x2665}, {"star", 0x2606},
};

// Decodes the character references of text[begin, end) onto out.
void AppendDecoded(std::string_view text, size_t begin, size_t end, std::string& out) {
    size_t i = begin;
    while (i < end) {
        // Looked for within the field only: a search to the document's end for every field
        // would make a large file's import quadratic.
        const size_t amp = text.substr(0, end).find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i, end - i));
            return;
        }
        out.append(text.substr(i, amp - i));
        i = amp + 1;
        if (i < end && text[i] == '#') {
            size_t j = i + 1;
            const bool hex = j < end && (text[j] == 'x' || text[j] == 'X');
            if (hex) ++j;
            uint32_t code = 0;
            const size_t digits = j;
            while (j < end && (hex ? std::isxdigit(static_cast<unsigned char>(text[j]))
                                   : std::isdigit(static_cast<unsigned char>(text[j])))) {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
                if (code <= 0x10FFFF)
                    code = code * (hex ? 16 : 10) + (c <= '9' ? c - '0' : c - 'a' + 10);
                ++j;
            }
            if (j == digits) {
                out.push_back('&');
                continue;
            }
            AppendUtf8(code, out);
            i = j < end && text[j] == ';' ? j + 1 : j;
            continue;
        }
        size_t j = i;
        while (j < end && j - i < 8 && IsAlnum(text[j])) ++j;
        const std::string_view name = text.substr(i, j - i);
        const bool terminated = j < end && text[j] == ';';
        bool decoded = false;
        for (const TNamedReference& reference : kNamedReferences) {
            if (name != reference.name) continue;
            // The four oldest ones work without the semicolon, as in every browser.
            if (!terminated && !(name == "amp" || name == "lt" || name == "gt" || name == "quot"))
                break;
            AppendUtf8(reference.code, out);
            i = terminated ? j + 1 : j;
            decoded = true;
            break;
        }
        if (!decoded) out.push_back('&');
    }
}

// Finds the case-insensitive needle (lower case) at or after from; npos when absent.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
    while (from < text.size()) {
        const size_t at = text.find('<', from);
        if (at == std::string_view::npos) return at;
        if (at + needle.size() <= text.size() &&
            LowerAscii(text.substr(at, needle.size())) == needle)
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

// One flat pass over HTML: each tag (lower-case name, end-tag flag, attributes with decoded
// values; the first of a repeated attribute wins) and each run of text between tags. Comments,
// declarations and the contents of script and style are passed over. Nothing is nested, so
// no input can make the scan deeper or slower than its length.
void ScanHtml(std::string_view text,
              const std::function<void(const std::string&, bool, const TAttributes&)>& onTag,
              const std::function<void(size_t, size_t)>& onText) {
    const size_t n = text.size();
    size_t i = 0;
    TAttributes attributes;
    while (i < n) {
        size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) lt = n;
        if (lt > i) onText(i, lt);
        if (lt >= n) return;
        if (text.compare(lt, 4, "<!--") == 0) {
            const size_t close = text.find("-->", lt + 4);
            i = close == std::string_view::npos ? n : close + 3;
            continue;
        }
        const bool endTag = lt + 1 < n && text[lt + 1] == '/';
        size_t p = lt + 1 + (endTag ? 1 : 0);
        if (p < n && (text[p] == '!' || text[p] == '?') && !endTag) {
            const size_t close = text.find('>', p);
            i = close == std::string_view::npos ? n : close + 1;
            continue;
        }
        if (p >= n || !IsAlpha(text[p])) {
            onText(lt, lt + 1);  // a "<" that starts no tag is text
            i = lt + 1;
            continue;
        }
        const size_t nameStart = p;
        while (p < n && !IsSpace(text[p]) && text[p] != '/' && text[p] != '>') ++p;
        const std::string name = LowerAscii(text.substr(nameStart, p - nameStart));
        attributes.clear();
        while (p < n && text[p] != '>') {
            if (IsSpace(text[p]) || text[p] == '/') {
                ++p;
                continue;
            }
            const size_t attrStart = p++;
            while (p < n && !IsSpace(text[p]) && text[p] != '/' && text[p] != '>' && text[p] != '=')
                ++p;
            std::string attrName = LowerAscii(text.substr(attrStart, p - attrStart));
            while (p < n && IsSpace(text[p])) ++p;
            std::string value;
            if (p < n && text[p] == '=') {
                ++p;
                while (p < n && IsSpace(text[p])) ++p;
                if (p < n && (text[p] == '"' || text[p] == '\'')) {
                    const char quote = text[p++];
                    size_t close = text.find(quote, p);
                    if (close == std::string_view::npos) close = n;
                    AppendDecoded(text, p, close, value);
                    p = close < n ? close + 1 : n;
                } else {
                    const size_t valueStart = p;
                    while (p < n && !IsSpace(text[p]) && text[p] != '>') ++p;
                    AppendDecoded(text, valueStart, p, value);
                }
            }
            bool repeated = false;
            for (const auto& existing : attributes)
                repeated = repeated || existing.first == attrName;
            if (!repeated) attributes.emplace_back(std::move(attrName), std::move(value));
        }
        i = p < n ? p + 1 : n;
        onTag(name, endTag, attributes);
        if (!endTag && (name == "script" || name == "style")) {
            const size_t close = FindNoCase(text, "</" + name, i);
            i = close == std::string_view::npos ? n : close;
        }
    }
}

const std::string* Attribute(const TAttributes& attributes, const char* name) {
    for (const auto& attribute : attributes)
        if (attribute.first == name) return &attribute.second;
    return nullptr;
}

std::string DecodeFile(std::string bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
        return bytes;
    }
    if (StartsWith(bytes, "\xFF\xFE"))
        return CharsetToUtf8(std::string_view(bytes).substr(2), "UTF-16LE");
    if (StartsWith(bytes, "\xFE\xFF"))
        return CharsetToUtf8(std::string_view(bytes).substr(2), "UTF-16BE");
    const std::string charset = DeclaredMetaCharset(bytes);
    // What browsers export: UTF-8 that needs no converting, only checking.
    if ((charset.empty() || charset == "utf-8" || charset == "utf8") && IsValidUtf8(bytes))
        return bytes;
    if (charset.empty()) return Gb18030ToUtf8(bytes);
    std::string text = CharsetToUtf8(bytes, charset);
    // A charset the converter does not know passes the bytes through: read them as if none
    // were declared.
    return IsValidUtf8(text) ? text : DecodeLegacyText(bytes);
}

}  // namespace

std::string CharsetOfContent(const std::string& content) {
    const std::string lower = LowerAscii(content);
    const size_t at = lower.find("charset");
    if (at == std::string::npos) return {};
    size_t p = at + 7;
    while (p < lower.size() && IsSpace(lower[p])) ++p;
    if (p >= lower.size() || lower[p] != '=') return {};
    ++p;
    while (p < lower.size() && (IsSpace(lower[p]) || lower[p] == '"' || lower[p] == '\'')) ++p;
    size_t end = p;
    while (end < lower.size() && !IsSpace(lower[end]) && lower[end] != ';' && lower[end] != '"' &&
           lower[end] != '\'')
        ++end;
    return lower.substr(p, end - p);
}

std::string DeclaredMetaCharset(const std::string& bytes) {
    std::string charset;
    ScanHtml(
        std::string_view(bytes).substr(0, 4096),
        [&charset](const std::string& name, bool endTag, const TAttributes& attributes) {
            if (!charset.empty() || endTag || name != "meta") return;
            if (const std::string* value = Attribute(attributes, "charset")) {
                charset = LowerAscii(Trim(*value));
            } else if (const std::string* content = Attribute(attributes, "content")) {
                if (Attribute(attributes, "http-equiv")) charset = CharsetOfContent(*content);
            }
        },
        [](size_t, size_t) {});
    // A page's bytes are ASCII-compatible when its META could be read at all, so a declared
    // UTF-16 or UTF-32 is a mistake, which HTML reads as UTF-8.
    if (StartsWith(charset, "utf-16") || StartsWith(charset, "utf-32") ||
        StartsWith(charset, "ucs-") || charset == "unicode")
        return "utf-8";
    return charset;
}

void ScanBookmarkHtml(std::string bytes,
                      const std::function<void(const TBookmarkItem& item)>& onItem) {
    const std::string text = DecodeFile(std::move(bytes));
    // An item's text follows its tag: it is handed on once the next item begins, or at the end.
    TBookmarkItem pending;
    bool havePending = false;
    int count = 0;
    // The item whose text is being read: an anchor up to its end tag or the next anchor, a
    // heading up to its end tag or the next element that cannot be in it.
    bool inText = false;
    int heading = -1;          // a folder heading that has no list yet
    std::vector<int> folders;  // per open list, the folder it is the list of
    auto current = [&folders] { return folders.empty() ? -1 : folders.back(); };
    ScanHtml(
        text,
        [&](const std::string& name, bool endTag, const TAttributes& attributes) {
            if (name == "dl") {
                inText = false;
                if (!endTag) {
                    folders.push_back(heading >= 0 ? heading : current());
                } else if (!folders.empty()) {
                    folders.pop_back();
                }
                heading = -1;
                return;
            }
            if (name != "a" && name != "h3") {
                if (name == "dt" && !endTag) inText = false;
                return;
            }
            inText = false;
            if (endTag) return;
            TBookmarkItem item;
            item.parent = current();
            if (name == "h3") {
                item.folder = true;
                const std::string* toolbar = Attribute(attributes, "personal_toolbar_folder");
                item.toolbar = toolbar && LowerAscii(Trim(*toolbar)) == "true";
                heading = count;
            } else {
                const std::string* href = Attribute(attributes, "href");
                if (!href) return;
                item.href = Trim(*href);
                heading = -1;
            }
            if (const std::string* favPos = Attribute(attributes, "fav_pos")) item.favPos = *favPos;
            if (havePending) onItem(pending);
            pending = std::move(item);
            havePending = true;
            ++count;
            inText = true;
        },
        [&](size_t begin, size_t end) {
            if (inText) AppendDecoded(text, begin, end, pending.text);
        });
    if (havePending) onItem(pending);
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}
