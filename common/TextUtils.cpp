/*
 * Text helpers for byte strings: trimming, ASCII case, prefix tests, UTF-8 validation, charset
 * conversion through iconv, and small formatters. Charset decoding keeps bytes that are valid
 * UTF-8 and otherwise reads them as GB18030, which also serves the GB2312 and GBK family of names.
 * The trim and case helpers only change bytes below 0x80, so UTF-8 multi-byte sequences pass
 * through them unchanged.
 */
#include "common/TextUtils.h"

#include <iconv.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// The byte is unsigned, so bytes 0x80 and above never count as blank.
bool IsBlankOrControl(unsigned char c) {
    return c <= ' ';
}

std::string Convert(std::string_view bytes, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    // A charset iconv does not know leaves the bytes unconverted rather than failing.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    std::vector<char> buffer(4096);
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Whatever iconv wrote is appended before the error is examined, so a full buffer (E2BIG)
        // only needs another pass.
        out.append(buffer.data(), buffer.size() - outLeft);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or truncated sequence: keep going after it, as the old code page
            // conversion did, with a replacement character in its place.
            out.push_back('?');
            // A byte iconv rejects becomes one "?" and conversion resumes at the next byte, so
            // each bad byte costs one character.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlankOrControl(text[begin])) ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// Unlike Trim, this strips only the space character; tabs and line breaks stay.
std::string TrimSpaces(std::string_view text) {
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(begin, end - begin + 1));
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           LowerAscii(text.substr(0, prefix.size())) == LowerAscii(prefix);
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Continuation bytes 0x80 to 0xBF and lead bytes from 0xF8 up cannot start a
            // character.
            return false;
        }
        // The whole sequence must fit inside the text, so a 3-byte lead at the second-to-last
        // position fails here.
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Examples: C0 80 decodes to 0, below the 0x80 minimum; ED A0 80 decodes to the surrogate
        // D800; F4 90 80 80 decodes to 0x110000. All three are rejected.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string Gb18030ToUtf8(std::string_view bytes) {
    return Convert(bytes, "GB18030", "UTF-8");
}

std::string Utf8ToGb18030(std::string_view text) {
    return Convert(text, "UTF-8", "GB18030");
}

bool IsGbCharset(std::string_view name) {
    const std::string n = LowerAscii(name);
    return n == "gb2312" || n == "gbk" || n == "gb18030" || n == "x-gbk" || n == "windows-936" ||
           n == "cp936" || n == "euc-cn" || n == "csgb2312" || n == "chinese";
}

std::string CharsetToUtf8(std::string_view bytes, const std::string& charset) {
    const std::string cs = LowerAscii(charset);
    // A declared UTF-8 still goes through the UTF-8 check, so mislabelled GB text still decodes.
    if (cs.empty() || cs == "utf-8" || cs == "utf8") return DecodeLegacyText(bytes);
    if (IsGbCharset(cs)) return Gb18030ToUtf8(bytes);
    return Convert(bytes, charset.c_str(), "UTF-8");
}

std::string DecodeLegacyText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Gb18030ToUtf8(bytes);
}

size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // Example: "a", U+20AC and U+1F600 take 1 + 3 + 4 bytes and count as 1 + 1 + 2 = 4 units.
        units += (c >= 0xF0) ? 2 : 1;      // characters beyond U+FFFF take a surrogate pair
    }
    return units;
}

std::string Md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // Each digest byte becomes two lowercase hex digits, high nibble first; MD5 gives 16
        // bytes, so the result has 32 characters.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

std::string FormatFileSize(int64_t bytes) {
    // Example: 1023 gives "1023B", 1536 gives "1.50K" and 1048576 gives "1.00M". Negative sizes
    // fall into this first case.
    if (bytes < 1024) return std::to_string(bytes) + "B";
    if (bytes < 1048576) return Format("%.2fK", static_cast<double>(bytes) / 1024.0);
    if (bytes < 1073741824) return Format("%.2fM", static_cast<double>(bytes) / 1048576.0);
    return Format("%.2fG", static_cast<double>(bytes) / 1073741824.0);
}

int64_t LeadingDigits(std::string_view text) {
    // Wraps like the fixed-width fields it feeds instead of overflowing.
    uint64_t value = 0;
    for (char c : text) {
        // Parsing stops at the first non-digit, so "12abc" gives 12, while a leading sign or space
        // gives 0.
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return static_cast<int64_t>(value);
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures the length, on a copy, because a va_list can be read only once.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size + 1 lets vsnprintf write its terminator into the string's own final null. A
    // negative length from a bad format leaves the result empty.
    if (length > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}
