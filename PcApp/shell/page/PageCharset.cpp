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
    if (n == "gb2312" || n == "gbk" || n == "gb18030" || n == "x-gbk" || n == "windows-936" ||
        n == "cp936" || n == "euc-cn" || n == "csgb2312" || n == "chinese")
        return "gb18030";
    if (n == "big5" || n == "big5-hkscs" || n == "x-x-big5" || n == "cn-big5" || n == "csbig5")
        return "big5";
    if (n == "utf8" || n == "unicode-1-1-utf-8") return "utf-8";
    return n;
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
