#include "shell/page/PageCharset.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include "common/TextUtils.h"

namespace PageCharset {

namespace {

std::string Family(const std::string& name) {
    std::string n = LowerAscii(name);
    if (n == "gb2312" || n == "gbk" || n == "gb18030" || n == "x-gbk" || n == "windows-936" ||
        n == "cp936" || n == "euc-cn" || n == "csgb2312" || n == "chinese")
        return "gb18030";
    if (n == "big5" || n == "big5-hkscs" || n == "x-x-big5" || n == "cn-big5" || n == "csbig5")
        return "big5";
    if (n == "utf8" || n == "unicode-1-1-utf-8") return "utf-8";
    return n;
}

// The value of `charset=` in a Content-Type or META content, without quotes.
std::string CharsetParameter(const std::string& text) {
    const std::string lower = LowerAscii(text);
    const size_t at = lower.find("charset");
    if (at == std::string::npos) return {};
    size_t i = at + 7;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != '=') return {};
    ++i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
    const size_t end = text.find_first_of("\"'; \t>", i);
    return text.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

// The attributes of one tag ("<meta a=b c='d'>"), names in lower case.
std::vector<std::pair<std::string, std::string>> Attributes(const std::string& tag) {
    std::vector<std::pair<std::string, std::string>> attributes;
    size_t i = tag.find_first_of(" \t\r\n/");
    while (i != std::string::npos && i < tag.size()) {
        i = tag.find_first_not_of(" \t\r\n/", i);
        if (i == std::string::npos || tag[i] == '>') break;
        const size_t nameEnd = tag.find_first_of("= \t\r\n/>", i);
        std::string name = LowerAscii(tag.substr(i, nameEnd - i));
        i = tag.find_first_not_of(" \t\r\n", nameEnd);
        std::string value;
        if (i != std::string::npos && tag[i] == '=') {
            i = tag.find_first_not_of(" \t\r\n", i + 1);
            if (i == std::string::npos) break;
            if (tag[i] == '"' || tag[i] == '\'') {
                const size_t close = tag.find(tag[i], i + 1);
                value = tag.substr(i + 1,
                                   close == std::string::npos ? std::string::npos : close - i - 1);
                i = close == std::string::npos ? close : close + 1;
            } else {
                const size_t end = tag.find_first_of(" \t\r\n>", i);
                value = tag.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end;
            }
        }
        attributes.emplace_back(std::move(name), std::move(value));
    }
    return attributes;
}

// The META elements of the document's start: <meta charset=…>, or a content's charset when the
// element is an http-equiv Content-Type (a description that mentions a charset is not one).
std::string MetaCharset(const std::string& bytes) {
    const std::string start = bytes.substr(0, 1024);
    const std::string lower = LowerAscii(start);
    for (size_t at = 0; (at = lower.find("<meta", at)) != std::string::npos; at += 5) {
        const size_t end = start.find('>', at);
        std::string charset;
        std::string content;
        bool contentType = false;
        for (const auto& [name, value] : Attributes(start.substr(at, end - at))) {
            if (name == "charset") charset = value;
            if (name == "content") content = value;
            if (name == "http-equiv") contentType = LowerAscii(value) == "content-type";
        }
        if (!charset.empty()) return charset;
        if (contentType && !CharsetParameter(content).empty()) return CharsetParameter(content);
    }
    return {};
}

// Valid UTF-8 (a sequence cut by the end of the sample allowed); false for pure ASCII too.
bool IsUtf8(const std::string& bytes) {
    bool multibyte = false;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 0 || c == 0xC0 || c == 0xC1 || c > 0xF4) return false;
        for (size_t k = 1; k < length; ++k) {
            if (i + k == bytes.size()) return true;
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        multibyte = multibyte || length > 1;
        i += length;
    }
    return multibyte;
}

std::string Statistical(const std::string& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                        &ucsdet_close);
    if (U_FAILURE(status)) return {};
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status)) return {};
    // The multi-byte set it trusts most decides, when it is sure of it: its single-byte
    // guesses are noise on Chinese text (what an undeclared page here mostly holds), and on a
    // few characters of GBK it finds Shift_JIS with little confidence.
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = ucsdet_getName(matches[i], &status);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_FAILURE(status)) return {};
        if (name == "GB18030") return {};
        if (name == "Big5" || name == "EUC-JP" || name == "Shift_JIS" || name == "EUC-KR")
            return confidence >= 50 ? name : std::string();
    }
    return {};
}

}  // namespace

std::string Declared(const std::string& contentType, const std::string& bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return "UTF-8";
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) return "UTF-16BE";
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return "UTF-16LE";
    std::string header = CharsetParameter(contentType);
    if (!header.empty()) return header;
    return MetaCharset(bytes);
}

std::string Detect(const std::string& bytes) {
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {};
    if (IsUtf8(bytes)) return "UTF-8";
    const std::string legacy = Statistical(bytes);
    return legacy.empty() ? "GB18030" : legacy;
}

bool SameFamily(const std::string& a, const std::string& b) {
    return Family(a) == Family(b);
}

}  // namespace PageCharset
