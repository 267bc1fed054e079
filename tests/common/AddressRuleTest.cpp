#include <gtest/gtest.h>

#include "common/AddressRule.h"

namespace {

// Short names for the sources the tests use most; the others are spelled out in place.
constexpr auto kTyped = TAddressSource::Typed;
constexpr auto kFavorite = TAddressSource::Favorite;
constexpr auto kService = TAddressSource::Service;
constexpr auto kSession = TAddressSource::Session;

}  // namespace

// Script hidden behind what one reader trims and another does not must never get through.
TEST(AddressRule, RefusesScriptAndDataBehindAnySpace) {
    const char* prefixes[] = {"",
                              " ",
                              "\t",
                              "\xC2\xA0",      // no-break space (&nbsp;)
                              "\xE3\x80\x80",  // ideographic space
                              "\xE2\x80\xA8",  // line separator
                              "\xE2\x80\x8B",  // zero-width space
                              "\xEF\xBB\xBF",  // byte order mark
                              "\x01\x1F",      // controls
                              "\xC2\x85"};     // next line
    const char* hostile[] = {"javascript:alert(1)",
                             "JavaScript:alert(1)",
                             "java\tscript:alert(1)",
                             "java\nscript:alert(1)",
                             "data:text/html,<script>alert(1)</script>",
                             "vbscript:msgbox(1)",
                             "blob:http://a.example/x"};
    // Every prefix with every address, from four sources: 10 × 7 × 4 = 280 checks. The streamed
    // message shows which input got through.
    for (const char* prefix : prefixes) {
        for (const char* address : hostile) {
            for (auto source : {kTyped, kFavorite, kService, TAddressSource::CommandLine}) {
                EXPECT_EQ(OpenableAddress(std::string(prefix) + address, source), "")
                    << prefix << address;
            }
        }
    }
}

TEST(AddressRule, WebAddressesPassCleaned) {
    const struct {
        const char* text;
        TAddressSource source;
        const char* opened;
    } cases[] = {
        {"\xC2\xA0 http://a.example/x \xE3\x80\x80", kFavorite, "http://a.example/x"},
        {"HTTPS://A.example/", kService, "HTTPS://A.example/"},
        {"ftp://files.example/f.zip", kFavorite, "ftp://files.example/f.zip"},
        {"http://a.exa\nmple/", kFavorite, "http://a.example/"},
        // What ends an address: a visible character stays, blanks and controls go.
        {"http://a.example/网页", kFavorite, "http://a.example/网页"},
        {"http://a.example/x\x7F", kFavorite, "http://a.example/x"},
        {"http://a.example/x\xC2\x85", kFavorite, "http://a.example/x"},
        {"http://a.example/x\xE2\x80\x8B\t", kFavorite, "http://a.example/x"},
        {"http://a.example/x\xE2\x80", kFavorite, "http://a.example/x\xE2\x80"},
        // No scheme: a web address, unless a user's own hands may mean a local path.
        {"www.example.com", kFavorite, "http://www.example.com"},
        {"/etc/passwd", kFavorite, "http:///etc/passwd"},
        {"www.example.com", kTyped, "www.example.com"},
        // A host and a port are not a scheme, and never become one.
        {"www.example.com:8080/", kFavorite, "http://www.example.com:8080/"},
        {"localhost:8080", kTyped, "http://localhost:8080"},
        {"javascript:1/alert(1)", kTyped, ""},
        {"data:1", kFavorite, ""},
        {"intranet:8080/a", kFavorite, "http://intranet:8080/a"},
        {"about:blank", kService, "about:blank"},
        {"view-source:http://a.example/", kTyped, "view-source:http://a.example/"},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenableAddress(c.text, c.source), c.opened) << c.text;
}

TEST(AddressRule, AnAddressLongerThanAnyEngineLoadsIsRefused) {
    const std::string start = "http://a.example/?q=";
    // The address is filled to exactly kMaxAddressBytes bytes: the 20 bytes of start plus
    // kMaxAddressBytes − 20 x's. That passes unchanged, and one byte more is refused.
    const std::string longest = start + std::string(kMaxAddressBytes - start.size(), 'x');
    EXPECT_EQ(OpenableAddress(longest, kSession), longest);
    EXPECT_EQ(OpenableAddress(longest + "x", kSession), "");
}

TEST(AddressRule, LocalFilesOnlyFromTheUsersOwnHands) {
    // file: addresses open from typed, dropped, command-line and session sources only. Favourites,
    // history and service sources get "".
    const std::string file = "file:///home/user/page.html";
    for (auto source :
         {kTyped, TAddressSource::Dropped, TAddressSource::CommandLine, TAddressSource::Session})
        EXPECT_EQ(OpenableAddress(file, source), file);
    for (auto source : {kFavorite, TAddressSource::History, kService})
        EXPECT_EQ(OpenableAddress(file, source), "");
    // Wrapping in view-source: does not carry a local file or a script past the rule, and text
    // made only of blanks gives "".
    EXPECT_EQ(OpenableAddress("view-source:file:///etc/passwd", kTyped), "");
    EXPECT_EQ(OpenableAddress("view-source:javascript:alert(1)", kTyped), "");
    EXPECT_EQ(OpenableAddress(" \xE3\x80\x80 ", kTyped), "");
}
