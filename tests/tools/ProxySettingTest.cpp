/*
 * Checks how a proxy setting is read from its stored text and written back, and which problem it
 * reports for a manual proxy. Text that does not fully parse falls back to the desktop's settings
 * instead of a partly read proxy.
 */
#include <gtest/gtest.h>

#include "tools/ProxySetting.h"

using TMode = TProxySetting::TMode;
using TType = TProxySetting::TType;

TEST(ProxySettingTest, StoredTextRoundTripsAndOddTextMeansTheDesktopsSettings) {
    struct TCase {
        const char* stored;
        TMode mode;
        TType type;
        const char* host;
        int port;
        const char* storedBack;
    };
    // The desktop's settings are stored back as empty text, and a bracketed IPv6 host keeps its
    // brackets on the way through.
    const TCase cases[] = {
        {"", TMode::System, TType::Http, "", 0, ""},
        {"direct", TMode::None, TType::Http, "", 0, "direct"},
        {"http://proxy.corp.cn:8080", TMode::Manual, TType::Http, "proxy.corp.cn", 8080,
         "http://proxy.corp.cn:8080"},
        {"socks5://127.0.0.1:1080", TMode::Manual, TType::Socks5, "127.0.0.1", 1080,
         "socks5://127.0.0.1:1080"},
        {"socks5://[::1]:1080", TMode::Manual, TType::Socks5, "[::1]", 1080,
         "socks5://[::1]:1080"},
        // Broken text: the desktop's settings, not a half-read proxy.
        {"http://proxy:0", TMode::System, TType::Http, "", 0, ""},
        {"http://proxy:99999999999", TMode::System, TType::Http, "", 0, ""},
        {"http://:8080", TMode::System, TType::Http, "", 0, ""},
        {"http://pro xy:8080", TMode::System, TType::Http, "", 0, ""},
        {"ftp://proxy:21", TMode::System, TType::Http, "", 0, ""},
        {"http://proxy", TMode::System, TType::Http, "", 0, ""},
    };
    // Every field is compared, so a rejected text must leave host and port at their defaults as
    // well as the mode.
    for (const TCase& c : cases) {
        const TProxySetting s = TProxySetting::Parse(c.stored);
        EXPECT_EQ(s.mode, c.mode) << c.stored;
        EXPECT_EQ(s.type, c.type) << c.stored;
        EXPECT_EQ(s.host, c.host) << c.stored;
        EXPECT_EQ(s.port, c.port) << c.stored;
        EXPECT_EQ(s.Stored(), c.storedBack) << c.stored;
    }
}

TEST(ProxySettingTest, AManualProxyNeedsAHostAndAPort) {
    TProxySetting s;
    s.mode = TMode::Manual;
    // The checks run in order, host present, then host characters, then port range, so each fix
    // uncovers the next message.
    EXPECT_EQ(s.Problem(), "请填写代理服务器的地址。");
    s.host = "a;b";
    EXPECT_EQ(s.Problem(), "代理服务器的地址只能含有字母、数字、点和横线。");
    s.host = "proxy.example.com";
    EXPECT_EQ(s.Problem(), "代理服务器的端口应在 1 到 65535 之间。");
    s.port = 3128;
    EXPECT_EQ(s.Problem(), "");
    // Only a manual proxy is checked; with none, an empty host reports no problem.
    s.mode = TMode::None;
    s.host.clear();
    EXPECT_EQ(s.Problem(), "");
}
