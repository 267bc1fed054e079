/*
 * Turns names from a server, a URL or a caller into single file names and free paths.
 * SuggestedFileName reads the Content-Disposition parameters and prefers filename*, decoded from
 * its declared charset. Failing that it takes filename, and after that the URL's last path
 * segment; every route ends in SafeFileName. SafeFileName keeps only the last path component and
 * drops control bytes, leading dots and trailing dots or spaces. It also caps the length at
 * kMaxNameBytes on a UTF-8 boundary. FreePathIn joins that name to a folder and numbers it until
 * lstat finds nothing at the path.
 */
#include "downloads/DownloadNames.h"

#include <sys/stat.h>

#include <cctype>
#include <vector>

#include "common/FileUtils.h"
#include "common/TextUtils.h"

namespace {

// The byte limit SafeFileName enforces; when an extension is kept, the part before it is cut to
// 255 minus the extension's length.
constexpr size_t kMaxNameBytes = 255;
// Returned by SafeFileName whenever cleaning leaves nothing.
const char kDefaultName[] = "下载文件";

// Each %XX with two hex digits becomes one byte and everything else is copied, so "a%20b" becomes
// "a b" while a lone "%" or a trailing "%4" stays as written.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The parameters of a header value: name (lower case) and value, quotes and escapes undone.
std::vector<std::pair<std::string, std::string>> Parameters(const std::string& header) {
    std::vector<std::pair<std::string, std::string>> list;
    size_t at = header.find(';');
    // Everything before the first ';' is the disposition type and is skipped; each pass reads one
    // name=value and leaves at on the next ';' or npos.
    while (at != std::string::npos && at < header.size()) {
        ++at;
        const size_t equals = header.find('=', at);
        if (equals == std::string::npos) break;
        const std::string name = LowerAscii(Trim(header.substr(at, equals - at)));
        size_t pos = equals + 1;
        while (pos < header.size() && header[pos] == ' ') ++pos;
        std::string value;
        if (pos < header.size() && header[pos] == '"') {
            for (++pos; pos < header.size() && header[pos] != '"'; ++pos) {
                // Inside quotes a backslash makes the following character literal, so an escaped
                // quote does not end the value.
                if (header[pos] == '\\' && pos + 1 < header.size()) ++pos;
                value += header[pos];
            }
            at = header.find(';', pos);
        } else {
            const size_t end = header.find(';', pos);
            value =
                Trim(header.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            at = end;
        }
        list.emplace_back(name, value);
    }
    return list;
}

// RFC 5987: charset'language'percent-encoded-bytes.
std::string ExtendedValue(const std::string& value) {
    // Both apostrophes are required, otherwise the value is empty and SuggestedFileName treats it
    // as no filename*; "UTF-8''a%20b.txt" gives charset utf-8, an empty language and "a b.txt".
    const size_t first = value.find('\'');
    const size_t second = first == std::string::npos ? first : value.find('\'', first + 1);
    if (second == std::string::npos) return {};
    const std::string charset = LowerAscii(value.substr(0, first));
    const std::string bytes = PercentDecode(value.substr(second + 1));
    // Bytes labelled UTF-8 that are not valid UTF-8 yield empty, so the plain filename parameter
    // is used instead.
    if (charset == "utf-8") return IsValidUtf8(bytes) ? bytes : std::string();
    return CharsetToUtf8(bytes, charset);
}

// Cuts a UTF-8 text to at most max bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t max) {
    if (text.size() <= max) return text;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

std::string SafeFileName(const std::string& raw) {
    std::string name = raw;
    // Only what follows the last slash or backslash survives, so "../../x.exe" and "C:\dir\x.exe"
    // both become "x.exe".
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::string clean;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Drops control bytes and DEL but keeps every byte from 0x80 up, so UTF-8 characters pass
        // through.
        if (u >= 0x20 && u != 0x7F) clean += c;
    }
    clean = TrimSpaces(clean);
    // A leading dot would hide the file; ".." and "." name folders.
    const size_t start = clean.find_first_not_of('.');
    clean = start == std::string::npos ? std::string() : clean.substr(start);
    while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.')) clean.pop_back();
    // Example: a 300-byte name ending in ".zip" keeps the 4-byte extension and cuts the rest to
    // 251 bytes; an extension longer than 16 bytes, dot included, is not kept.
    if (clean.size() > kMaxNameBytes) {
        const size_t dot = clean.rfind('.');
        const std::string extension = dot != std::string::npos && clean.size() - dot <= 16
                                          ? clean.substr(dot)
                                          : std::string();
        clean = CutUtf8(clean.substr(0, clean.size() - extension.size()),
                        kMaxNameBytes - extension.size()) +
                extension;
    }
    return clean.empty() ? kDefaultName : clean;
}

std::string SuggestedFileName(const std::string& contentDisposition, const std::string& url) {
    std::string plain;
    std::string extended;
    // Only the first filename* and the first filename count; later duplicates are ignored.
    for (const auto& [name, value] : Parameters(contentDisposition)) {
        if (name == "filename*" && extended.empty()) extended = ExtendedValue(value);
        if (name == "filename" && plain.empty()) plain = value;
    }
    if (!extended.empty()) return SafeFileName(extended);
    if (!plain.empty()) {
        // Servers send raw UTF-8 or, in older software, GBK bytes; some percent-encode them.
        std::string bytes = plain.find('%') != std::string::npos ? PercentDecode(plain) : plain;
        return SafeFileName(IsValidUtf8(bytes) ? bytes : Gb18030ToUtf8(bytes));
    }
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    path = scheme == std::string::npos ? path : path.substr(scheme + 3);
    const size_t slash = path.find('/');
    std::string last =
        slash == std::string::npos ? std::string() : path.substr(path.rfind('/') + 1);
    last = PercentDecode(last);
    return SafeFileName(IsValidUtf8(last) ? last : Gb18030ToUtf8(last));
}

std::string FreePathIn(const std::string& folder, const std::string& name) {
    // A name is free only when nothing is there: a link, even one that leads nowhere, would
    // take the download wherever it points.
    const auto taken = [](const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0;
    };
    const std::string base = IncludeTrailingSlash(folder);
    // The name goes through SafeFileName here too, so any slashes are gone before it is joined to
    // the folder.
    const std::string safe = SafeFileName(name);
    if (!taken(base + safe)) return base + safe;
    // Only the last dot starts the extension: with "a.tar.gz" taken, the next tries are "a.tar
    // (2).gz", "a.tar (3).gz" and so on.
    const size_t dot = safe.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? safe : safe.substr(0, dot);
    const std::string extension = stem.size() == safe.size() ? std::string() : safe.substr(dot);
    for (int n = 2;; ++n) {
        const std::string candidate = base + stem + " (" + std::to_string(n) + ")" + extension;
        if (!taken(candidate)) return candidate;
    }
}
