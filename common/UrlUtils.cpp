#include "common/UrlUtils.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <libpsl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/TextUtils.h"

namespace {

const psl_ctx_t* PublicSuffixList() {
    // The packaged list is newer than the library's built-in copy when both exist; both hold
    // the private suffixes too, so two blogs on one hosting domain are two sites.
    static const psl_ctx_t* ctx = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return ctx;
}

bool IsIpAddress(const std::string& host) {
    unsigned char buffer[16];
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    return inet_pton(AF_INET, bare.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

struct TUrlHost {
    bool parsed = false;  // the parser took the text for an address
    std::string scheme;   // lower case
    std::string host;     // as written, without user info
    std::string port;     // only when the address names one
};

// Host and port as the engines read them: user info, "?" and "#" right after the host and
// a backslash in place of "/" all handled by a real parser, never by cutting at "/". An
// address without a scheme is a web address.
TUrlHost ParseUrlHost(std::string_view url) {
    std::string text = Trim(url);
    // Browsers read a backslash as "/" in web addresses ("http://evil.example\@good.example"
    // goes to evil.example); the parser would take it as user info.
    const std::string lower = LowerAscii(text.substr(0, 8));
    const bool web = lower.find("://") == std::string::npos || StartsWith(lower, "http") ||
                     StartsWith(lower, "ftp:");
    if (web)
        for (char& c : text)
            if (c == '\\') c = '/';
    TUrlHost result;
    CURLU* parsed = curl_url();
    if (!parsed) return result;
    const unsigned flags =
        CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE;
    result.parsed = curl_url_set(parsed, CURLUPART_URL, text.c_str(), flags) == CURLUE_OK;
    if (result.parsed) {
        auto part = [parsed](CURLUPart which) {
            char* value = nullptr;
            std::string out;
            if (curl_url_get(parsed, which, &value, 0) == CURLUE_OK && value) out = value;
            curl_free(value);
            return out;
        };
        result.scheme = LowerAscii(part(CURLUPART_SCHEME));
        result.host = part(CURLUPART_HOST);
        result.port = part(CURLUPART_PORT);
    }
    curl_url_cleanup(parsed);
    return result;
}

}  // namespace

std::string GetUrlHost(std::string_view url) {
    const TUrlHost parsed = ParseUrlHost(url);
    if (parsed.parsed) return parsed.port.empty() ? parsed.host : parsed.host + ":" + parsed.port;
    // What no parser takes for an address ("imchat:", a host with a quote in it) keys stored
    // per-site choices as written: the text before its first "/", without a web scheme.
    std::string text = TrimSpaces(url);
    const std::string lower = LowerAscii(text);
    if (StartsWith(lower, "http://")) {
        text.erase(0, 7);
    } else if (StartsWith(lower, "https://")) {
        text.erase(0, 8);
    }
    return text.substr(0, text.find('/'));
}

std::string GetSiteRoot(std::string_view url) {
    const std::string lower = LowerAscii(Trim(url));
    if (StartsWith(lower, "http://") || StartsWith(lower, "https://")) {
        const TUrlHost parsed = ParseUrlHost(lower);
        if (parsed.host.empty()) return {};
        return parsed.scheme + "://" + parsed.host + (parsed.port.empty() ? "" : ":") +
               parsed.port + "/";
    }
    const size_t slash = lower.find('/');
    return slash == std::string::npos ? std::string() : lower.substr(0, slash + 1);
}

std::string GetUrlDirectory(std::string_view url) {
    std::string text(url);
    const size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    const size_t question = text.find('?');
    if (question != std::string::npos) text.erase(question);
    const size_t last = text.find_last_of("/:");
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string RegistrableDomain(std::string_view url) {
    std::string host = LowerAscii(ParseUrlHost(url).host);
    while (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty() || IsIpAddress(host)) return host;
    if (const char* domain = psl_registrable_domain(PublicSuffixList(), host.c_str()))
        return domain;
    // A public suffix itself, or a name of one label (localhost): the host is its own site.
    return host;
}

bool HasMultiByteChars(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

std::string EncodeQueryText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    static const std::string_view kKept = "*@._-$!'()";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((std::isalnum(c) && c < 0x80) || kKept.find(ch) != std::string_view::npos) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string EncodeLastUrlSegment(std::string_view url) {
    const size_t slash = url.rfind('/');
    const size_t split = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(url.substr(0, split)) + EncodeQueryText(url.substr(split));
}

std::string FavIconFileName(std::string_view url) {
    return Md5Hex(url) + ".ico";
}

bool LooksLikeAddress(std::string_view raw) {
    const std::string text = Trim(raw);
    if (text.empty()) return true;
    static const char* const kSchemes[] = {"http",        "https", "ftp",        "file",  "about",
                                           "view-source", "data",  "javascript", "mailto"};
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        const std::string scheme = LowerAscii(text.substr(0, colon));
        for (const char* known : kSchemes)
            if (scheme == known) return true;
    }
    // Words with blanks between them (the ideographic space included) are a search.
    if (text.find_first_of(" \t") != std::string::npos ||
        text.find("\xE3\x80\x80") != std::string::npos) {
        return false;
    }
    std::string host = text.substr(0, text.find_first_of("/?#"));
    if (!host.empty() && host.front() == '[') return true;  // an IPv6 literal
    const size_t port = host.rfind(':');
    if (port != std::string::npos) {
        const std::string digits = host.substr(port + 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        host.erase(port);
    }
    if (LowerAscii(host) == "localhost") return true;
    const size_t dot = host.find('.');
    return dot != std::string::npos && dot > 0 && host.back() != '.' &&
           host.find("..") == std::string::npos;
}

std::string EncodeNonAsciiUrl(std::string_view url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 0x20 && u < 0x7F) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

std::string LocalFileAddress(std::string_view raw) {
    std::string path = Trim(raw);
    if (StartsWith(path, "~/")) {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/') return {};
        path = std::string(home) + path.substr(1);
    }
    if (path.empty() || path.front() != '/') return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            address.push_back(static_cast<char>(c));
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}
