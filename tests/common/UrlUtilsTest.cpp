/*
 * Checks the address helpers against table-driven cases: host, site and site root, the folder of a
 * page, percent-encoding of a last segment, of query text and of non-ASCII characters, the rule
 * that tells a typed address from a search, and turning a typed local path into a file address.
 * Each table row is passed with its input into the failure message, so a broken row names itself.
 * Only the local-file test touches the disk, through a temporary home whose folder is what ~
 * expands to in its cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/FileUtils.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "support/TTempHome.h"

TEST(UrlUtils, GetUrlHost) {
    // Leading blanks are dropped and the scheme is matched without regard to case, but the host
    // keeps its case and its port; text without a scheme is taken whole as the host.
    EXPECT_EQ(GetUrlHost("  HTTPS://Example.COM:8080/a"), "Example.COM:8080");
    EXPECT_EQ(GetUrlHost("http://a.b/c/d"), "a.b");
    EXPECT_EQ(GetUrlHost("example.com"), "example.com");
    // A scheme other than http or https still yields its host.
    EXPECT_EQ(GetUrlHost("ftp://x/y"), "x");
}

// Addresses made to put one host in front of the reader while the engine goes to another: the
// host and the site must be the engine's.
TEST(UrlUtils, HostAndSiteOfHostileAddresses) {
    const struct {
        const char* url;
        const char* host;
        const char* site;
    } cases[] = {
        {"http://a.example.com?next=/x", "a.example.com", "example.com"},
        {"http://a.example.com#/b.other.com/", "a.example.com", "example.com"},
        {"http://good.example.com@evil.example.net/", "evil.example.net", "example.net"},
        {"http://user:pw@evil.example.net:81/", "evil.example.net:81", "example.net"},
        {"http://evil.example.net\\@good.example.com/", "evil.example.net", "example.net"},
        {"https://foo.blogspot.com/p", "foo.blogspot.com", "foo.blogspot.com"},
        {"http://[::1]:8080/x", "[::1]:8080", "[::1]"},
        {"http://192.168.1.20/", "192.168.1.20", "192.168.1.20"},
        {"http://WWW.Example.COM./", "WWW.Example.COM.", "example.com"},
        {"http://www.\xE4\xB8\xAD\xE6\x96\x87.cn/", "www.\xE4\xB8\xAD\xE6\x96\x87.cn",
         "\xE4\xB8\xAD\xE6\x96\x87.cn"},
        {"http://com.cn/", "com.cn", "com.cn"},
        {"file:///etc/passwd", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetUrlHost(c.url), c.host) << c.url;
        EXPECT_EQ(RegistrableDomain(c.url), c.site) << c.url;
    }
    // The text after // here is not a host, so the site is empty even though it ends like one.
    EXPECT_EQ(RegistrableDomain("javascript:alert(1)//a.example.com"), "");
    // The root is built from the host the engine would reach: the query that follows the host is
    // dropped, credentials go, the port stays and the host is lowered.
    EXPECT_EQ(GetSiteRoot("http://a.example.com?next=/x"), "http://a.example.com/");
    EXPECT_EQ(GetSiteRoot("http://u@Example.com:81/x"), "http://example.com:81/");
}

// The root takes the scheme and host lowered and ends with a slash; scheme-less text keeps its
// host and first slash, and text with no slash at all gives an empty root.
TEST(UrlUtils, GetSiteRoot) {
    EXPECT_EQ(GetSiteRoot("http://example.com/x/y"), "http://example.com/");
    EXPECT_EQ(GetSiteRoot("HTTPS://Example.com/x"), "https://example.com/");
    EXPECT_EQ(GetSiteRoot("example.com/x"), "example.com/");
    EXPECT_EQ(GetSiteRoot("no-slash-at-all"), "");
    // A bare host still yields a root that a path can be appended to.
    EXPECT_EQ(GetSiteRoot("http://example.com"), "http://example.com/");
}

TEST(UrlUtils, GetUrlDirectory) {
    // The folder ends at the last slash before the query or fragment, so the slashes in ?q=/z and
    // #a/b do not count; unlike GetSiteRoot, case is kept.
    EXPECT_EQ(GetUrlDirectory("http://e.com/x/y.html?q=/z#a/b"), "http://e.com/x/");
    EXPECT_EQ(GetUrlDirectory("http://E.com/X/"), "http://E.com/X/");
    // With no slash, the folder ends at the scheme's colon.
    EXPECT_EQ(GetUrlDirectory("mailto:a"), "mailto:");
}

TEST(UrlUtils, RegistrableDomain) {
    // The rows cover two-label public suffixes such as com.cn, gov.cn and co.uk, a suffix outside
    // the built-in table, ports, and IP addresses, which are returned whole rather than cut at a
    // dot.
    const struct {
        const char* url;
        const char* domain;
    } cases[] = {
        {"http://www.news.example.com.cn/", "example.com.cn"},
        {"a.example.com", "example.com"},
        {"http://www.a.b.gov.cn/", "b.gov.cn"},
        {"localhost", "localhost"},
        {"HTTPS://WWW.Example.Net/path", "example.net"},
        {"www.example.de", "example.de"},         // beyond the built-in table
        {"shop.example.co.uk", "example.co.uk"},  // multi-label public suffix
        {"example.com:8080/x", "example.com"},    // a port is not another site
        {"http://127.0.0.1:8000/", "127.0.0.1"},  // addresses stay whole
        {"sina.cn", "sina.cn"},
    };
    for (const auto& c : cases) EXPECT_EQ(RegistrableDomain(c.url), c.domain) << c.url;
}

TEST(UrlUtils, EncodeLastUrlSegment) {
    // Only the part after the last slash is encoded: the blank becomes + and the non-ASCII bytes
    // are percent-escaped, while the path before it stays as typed.
    EXPECT_EQ(EncodeLastUrlSegment("http://e.com/dir/中 文.zip"),
              "http://e.com/dir/%E4%B8%AD+%E6%96%87.zip");
    // Punctuation such as ( ) ! * @ $ ' - _ . passes through, but ?, = and & are escaped, because
    // the query is taken as part of the segment: ?x=1&y becomes %3Fx%3D1%26y.
    EXPECT_EQ(EncodeLastUrlSegment("http://e.com/a/b(1)!*@$'-_.txt?x=1&y"),
              "http://e.com/a/b(1)!*@$'-_.txt%3Fx%3D1%26y");
    EXPECT_EQ(EncodeLastUrlSegment("a b"), "a+b");
}

TEST(UrlUtils, QueryEncoder) {
    // The blank becomes + and & becomes %26, so the text stays one value inside a query.
    EXPECT_EQ(EncodeQueryText("a b&c"), "a+b%26c");
    EXPECT_EQ(EncodeQueryText("中"), "%E4%B8%AD");
    // ! $ ' ( ) * - . @ _ pass unchanged while ~ is escaped, and / ? = % + are escaped so they can
    // neither split the value nor be read back as an escape or a blank.
    EXPECT_EQ(EncodeQueryText("!$'()*-.@_~/?=%+"), "!$'()*-.@_%7E%2F%3F%3D%25%2B");
    EXPECT_EQ(EncodeQueryText(""), "");
}

TEST(UrlUtils, MultiByteAndIconName) {
    EXPECT_FALSE(HasMultiByteChars("abc"));
    EXPECT_TRUE(HasMultiByteChars("é"));
    EXPECT_TRUE(HasMultiByteChars("a中"));
    // The icon's file name is the MD5 hex digest of the whole address followed by .ico.
    EXPECT_EQ(FavIconFileName("http://e.com/"), Md5Hex("http://e.com/") + ".ico");
}

// A typed path becomes a file address only when it names an existing file, from the root or from
// ~; the non-ASCII folder name, the blank as %20 and # as %23 are escaped, while the temporary
// home's own folder is written as returned.
TEST(UrlUtils, ATypedPathOfAnExistingFileIsItsFileAddress) {
    TTempHome home;
    ForceDirectories(home.dir.File("home/文档"));
    home.dir.WriteFile("home/文档/a page#1.html", "<p>x</p>");
    const std::string file = home.dir.File("home/文档/a page#1.html");
    const std::string encoded =
        "file://" + home.dir.File("home/") + "%E6%96%87%E6%A1%A3/a%20page%231.html";
    // Folders, missing files, paths not from the root and search text all give an empty string,
    // meaning no file address; blanks around a path are trimmed first.
    const std::pair<std::string, std::string> cases[] = {
        {file, encoded},
        {"  " + file + "  ", encoded},
        {"~/文档/a page#1.html", encoded},
        {home.dir.File("home/文档"), ""},        // a folder
        {home.dir.File("home/missing.html"), ""},  // no such file
        {"usr/share/x.html", ""},                  // not a path from the root
        {"天气 北京", ""},
    };
    for (const auto& [typed, address] : cases) EXPECT_EQ(LocalFileAddress(typed), address) << typed;
}

// A scheme makes text an address whatever it holds; without one it must be a dotted name with no
// empty label, localhost or an IP literal, with an optional numeric port and path, and any blank,
// the ideographic one too, makes it a search. Empty text counts as an address.
TEST(UrlUtils, LooksLikeAddress) {
    const struct {
        const char* text;
        bool address;
    } cases[] = {
        {"http://example.com/a b", true},  // a scheme decides, blanks or not
        {"HTTPS://x", true},
        {"about:blank", true},
        {"view-source:http://a.b/", true},
        {"example.com", true},
        {"  news.example.com.cn/路径?q=1  ", true},
        {"例子.中国", true},
        {"localhost", true},
        {"localhost:8080/x", true},
        {"127.0.0.1:9000", true},
        {"[::1]:80/", true},
        {"", true},
        {"hello world", false},
        {"天气 北京", false},
        {"天气\xE3\x80\x80北京", false},  // an ideographic space
        {"hello", false},
        {"新闻", false},
        {"c++", false},
        {"what:is this", false},
        {"host:port", false},
        {".com", false},
        {"a..b", false},
        {"end.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LooksLikeAddress(c.text), c.address) << c.text;
}

TEST(UrlUtils, EncodeNonAsciiUrl) {
    // Only non-ASCII bytes and the blank are escaped, the blank as %20 rather than
    // EncodeQueryText's +; the existing %41 and ASCII punctuation stay, so an address that is
    // already encoded comes back unchanged.
    EXPECT_EQ(EncodeNonAsciiUrl("http://a.test/热词?q=里约 奥运&x=%41"),
              "http://a.test/%E7%83%AD%E8%AF%8D?q=%E9%87%8C%E7%BA%A6%20%E5%A5%A5%E8%BF%90&x=%41");
    EXPECT_EQ(EncodeNonAsciiUrl("http://plain.test/a?b=c"), "http://plain.test/a?b=c");
}
