#include "common/AddressRule.h"

#include <cctype>

#include "common/TextUtils.h"

namespace {

// The code point at `at` of a UTF-8 text and its length in bytes; a malformed byte reads as
// itself (length 1), so it is never taken for a space.
char32_t CodePointAt(std::string_view text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    length = 1;
    if (lead < 0x80) return lead;
    const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (size == 1 || at + size > text.size()) return 0xFFFD;
    char32_t value = lead & (0xFF >> (size + 1));
    for (size_t i = 1; i < size; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    length = size;
    return value;
}

// Blanks and controls an engine or a text field drops around an address: ASCII controls and
// space, C1 controls, every Unicode space and line separator, zero-width ones and the BOM.
bool IsTrimmed(char32_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 ||
           c == 0xFEFF;
}

}  // namespace

std::string TrimmedAddress(std::string_view text) {
    size_t begin = 0;
    size_t length = 0;
    while (begin < text.size() && IsTrimmed(CodePointAt(text, begin, length))) begin += length;
    // An ASCII byte is never inside another code point, so an address that ends in a visible
    // one (nearly every address) needs no walk to its end: a bookmark file's import reads
    // hundreds of thousands.
    size_t end = text.size();
    const auto last = static_cast<unsigned char>(text.empty() ? 0 : text.back());
    if (begin == end || last <= 0x20 || last >= 0x7F) {
        end = begin;
        for (size_t at = begin; at < text.size(); at += length)
            if (!IsTrimmed(CodePointAt(text, at, length))) end = at + length;
    }
    const std::string_view kept = text.substr(begin, end - begin);
    if (kept.find_first_of("\t\n\r") == std::string_view::npos) return std::string(kept);
    std::string out;
    for (const char c : kept)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

namespace {

bool AllowsFiles(TAddressSource source) {
    return source == TAddressSource::Typed || source == TAddressSource::Dropped ||
           source == TAddressSource::CommandLine || source == TAddressSource::Session;
}

}  // namespace

std::string OpenableAddress(std::string_view text, TAddressSource source) {
    if (text.size() > kMaxAddressBytes) return {};
    const std::string address = TrimmedAddress(text);
    if (address.empty()) return {};
    const size_t colon = address.find(':');
    const bool hasScheme =
        colon != std::string::npos && colon > 0 &&
        std::isalpha(static_cast<unsigned char>(address[0])) &&
        address.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") >= colon;
    // Without a scheme an engine reads a web address, or a local path ("/etc/passwd"); only a
    // source that may open files keeps that reading.
    const std::string web = "http://" + address;
    if (!hasScheme) return AllowsFiles(source) ? address : web;
    const std::string scheme = LowerAscii(address.substr(0, colon));
    // Schemes that run or carry content are never a host, whatever follows them.
    for (const char* active : {"javascript", "vbscript", "data", "blob", "filesystem"})
        if (scheme == active) return {};
    // "www.example.com:8080/" and "localhost:8080" name a host and a port, not a scheme; they
    // are handed on with "http://", so that no engine reads them as a scheme of its own.
    const size_t hostEnd = address.find_first_of("/?#", colon);
    const std::string_view portText = std::string_view(address).substr(
        colon + 1, hostEnd == std::string::npos ? std::string::npos : hostEnd - colon - 1);
    const bool port =
        !portText.empty() && portText.find_first_not_of("0123456789") == std::string_view::npos;
    if (scheme.find('.') != std::string::npos || port) return web;
    if (scheme == "http" || scheme == "https" || scheme == "ftp") return address;
    if (scheme == "file") return AllowsFiles(source) ? address : std::string();
    if (LowerAscii(address) == "about:blank") return "about:blank";
    if (scheme == "view-source" && source == TAddressSource::Typed) {
        const std::string inner =
            OpenableAddress(address.substr(colon + 1), TAddressSource::Favorite);
        return inner.empty() ? std::string() : "view-source:" + inner;
    }
    return {};
}
