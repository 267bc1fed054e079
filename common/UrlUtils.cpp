#include "common/UrlUtils.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <array>
#include <cctype>

#include "common/THttpClient.h"
#include "common/TextUtils.h"

namespace {

const std::array<const char*, 47> kSuffixes = {
    ".com.cn", ".net.cn", ".org.cn", ".gov.cn", ".ac.cn", ".bj.cn", ".sh.cn", ".tj.cn",
    ".cq.cn",  ".he.cn",  ".sx.cn",  ".nm.cn",  ".ln.cn", ".jl.cn", ".hl.cn", ".js.cn",
    ".zj.cn",  ".ah.cn",  ".fj.cn",  ".jx.cn",  ".sd.cn", ".ha.cn", ".hb.cn", ".hn.cn",
    ".gd.cn",  ".gx.cn",  ".hi.cn",  ".sc.cn",  ".gz.cn", ".yn.cn", ".xz.cn", ".sn.cn",
    ".gs.cn",  ".qh.cn",  ".nx.cn",  ".xj.cn",  ".tw.cn", ".hk.cn", ".mo.cn", ".com",
    ".net",    ".org",    ".biz",    ".info",   ".cc",    ".tv",    ".cn"};

const psl_ctx_t* PublicSuffixList() {
    // The packaged list is newer than the library's built-in copy when both exist.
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

// A port does not make another site: "example.com:8080" belongs to example.com.
std::string StripPort(const std::string& host) {
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        return close == std::string::npos ? host : host.substr(0, close + 1);
    }
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos || host.find(':') != colon) return host;
    for (size_t i = colon + 1; i < host.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(host[i]))) return host;
    return host.substr(0, colon);
}

}  // namespace

std::string GetUrlHost(std::string_view url) {
    std::string text = TrimSpaces(url);
    const std::string lower = LowerAscii(text);
    if (StartsWith(lower, "http://")) {
        text.erase(0, 7);
    } else if (StartsWith(lower, "https://")) {
        text.erase(0, 8);
    }
    const size_t slash = text.find('/');
    return slash == std::string::npos ? text : text.substr(0, slash);
}

std::string GetSiteRoot(std::string_view url) {
    const std::string lower = LowerAscii(url);
    for (size_t schemeLength : {size_t{7}, size_t{8}}) {
        const char* scheme = schemeLength == 7 ? "http://" : "https://";
        if (StartsWith(lower, scheme)) {
            const size_t slash = lower.find('/', schemeLength);
            if (slash != std::string::npos) return lower.substr(0, slash + 1);
            // A bare "http://host": callers append a path, so they need the root with its "/".
            if (lower.size() > schemeLength) return lower + "/";
        }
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
    std::string host = LowerAscii(url);
    if (StartsWith(host, "http://")) {
        host.erase(0, 7);
    } else if (StartsWith(host, "https://")) {
        host.erase(0, 8);
    }
    const size_t slash = host.find('/');
    if (slash != std::string::npos) host.erase(slash);
    host = StripPort(host);
    if (IsIpAddress(host)) return host;

    for (const char* suffix : kSuffixes) {
        if (EndsWith(host, suffix)) {
            std::string rest = host.substr(0, host.size() - std::string_view(suffix).size());
            const size_t dot = rest.rfind('.');
            if (dot != std::string::npos) rest.erase(0, dot + 1);
            return rest + suffix;
        }
    }
    // Beyond the built-in table the public suffix list knows where a site's name ends
    // (www.example.de is example.de, not "de").
    if (const char* domain = psl_registrable_domain(PublicSuffixList(), host.c_str())) {
        return domain;
    }
    const size_t dot = host.rfind('.');
    return dot == std::string::npos ? host : host.substr(dot + 1);
}

std::string ExtractFavIconUrl(std::string_view pageUrl, std::string_view html) {
    std::string text(html);
    for (char& c : text)
        if (c == '\'') c = '"';
    const std::string lower = LowerAscii(text);
    const size_t rel = lower.find("rel=\"shortcut icon\"");
    if (rel == std::string::npos) return {};
    const size_t open = lower.rfind('<', rel);
    const size_t begin = open == std::string::npos ? 0 : open;
    const size_t close = lower.find('>', rel);
    const size_t end = close == std::string::npos ? lower.size() : close + 1;
    const std::string tag = text.substr(begin, end - begin);
    const size_t href = LowerAscii(tag).find("href=\"");
    if (href == std::string::npos) return {};
    const size_t start = href + 6;
    const size_t quote = tag.find('"', start);
    if (quote == std::string::npos) return {};
    std::string link = tag.substr(start, quote - start);
    if (StartsWith(link, "http")) {
        // absolute already
    } else if (StartsWith(link, "//")) {
        link = "http://" + link.substr(2);
    } else if (StartsWith(link, "/")) {
        link = GetSiteRoot(pageUrl) + link.substr(1);
    } else {
        link = GetUrlDirectory(pageUrl) + link;
    }
    return TrimSpaces(link);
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

std::string FetchUrlText(const std::string& url, size_t maxBytes) {
    THttpClient client;
    THttpRequest request;
    request.url = url;
    request.userAgent = "WyfGetIP";
    request.headers.push_back("Cache-Control: no-cache");
    request.connectTimeoutMs = 15000;
    request.readTimeoutMs = 30000;
    std::string body;
    std::string charset;
    client.Perform(
        request,
        [&body, maxBytes](const char* data, size_t size) {
            body.append(data, std::min(size, maxBytes - body.size()));
            return body.size() < maxBytes;
        },
        [&charset](const THttpResponse& response) {
            const std::string type = LowerAscii(response.Header("content-type"));
            const size_t at = type.find("charset=");
            if (at != std::string::npos) {
                charset = Trim(type.substr(at + 8));
                const size_t end = charset.find_first_of("; \"");
                if (end != std::string::npos) charset.erase(end);
            }
            return true;
        });
    return CharsetToUtf8(body, charset);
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
