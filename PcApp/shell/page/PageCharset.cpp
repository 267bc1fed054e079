#include "shell/page/PageCharset.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <memory>

#include "common/TextUtils.h"
#include "store/BookmarkHtml.h"

namespace PageCharset {

namespace {

std::string Family(const std::string& name) {
    std::string n = LowerAscii(name);
    if (IsGbCharset(n)) return "gb18030";
    if (n == "big5" || n == "big5-hkscs" || n == "x-x-big5" || n == "cn-big5" || n == "csbig5")
        return "big5";
    if (n == "utf8" || n == "unicode-1-1-utf-8") return "utf-8";
    return n;
}

// Valid UTF-8; the sample may end inside a character, whose start is then left out.
bool IsUtf8(const std::string& bytes) {
    const std::string_view text(bytes);
    size_t start = text.size();
    while (start > 0 && text.size() - start < 3 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    size_t end = text.size();
    if (start > 0) {
        const auto lead = static_cast<unsigned char>(text[start - 1]);
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length > text.size() - (start - 1)) end = start - 1;
    }
    return IsValidUtf8(text.substr(0, end));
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
    const std::string header = CharsetOfContent(contentType);
    if (!header.empty()) return header;
    // Where both engines look for a META: the document's first 1024 bytes.
    return DeclaredMetaCharset(bytes.substr(0, 1024));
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
