// Signed in in one engine, still signed in after the tab switches to the other: the site's
// cookies go with the tab, a sign-out too, and other sites' cookies stay where they are.
#include "E2eFixture.h"

namespace {

class SharedSignInE2eTest : public ShellE2eTest {
protected:
    void AddRoutes(httplib::Server& r) override {
        r.Get("/signin", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sess=s1; Path=/");
            res.set_header("Set-Cookie", "auth=a1; Path=/; HttpOnly; Max-Age=3600");
            res.set_content(Page("signed in"), "text/html; charset=utf-8");
        });
        r.Get("/signout", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sess=; Path=/; Max-Age=0");
            res.set_header("Set-Cookie", "auth=; Path=/; HttpOnly; Max-Age=0");
            res.set_content(Page("signed out"), "text/html; charset=utf-8");
        });
        r.Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "foreign=f1; Path=/");
            res.set_content(Page("elsewhere"), "text/html; charset=utf-8");
        });
        r.Get("/whoami", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string cookies = req.get_header_value("Cookie");
            if (IconFetcher(req)) return res.set_content("", "text/html");
            {
                std::lock_guard<std::mutex> guard(servedLock);
                cookieLog.push_back(cookies);
            }
            res.set_content(Page("who:" + req.get_param_value("n")), "text/html; charset=utf-8");
        });
    }
    // The Cookie header of the last /whoami request.
    std::string LastCookies() {
        std::lock_guard<std::mutex> guard(servedLock);
        return cookieLog.empty() ? "" : cookieLog.back();
    }
    bool Shows(TFormMain& w, const std::string& title) {
        return TitleIs(w, QString::fromStdString(title));
    }
    std::vector<std::string> cookieLog;
};

bool Has(const std::string& header, const std::string& cookie) {
    return header.find(cookie) != std::string::npos;
}

}  // namespace

TEST_F(SharedSignInE2eTest, TheSitesCookiesGoWithTheTabBothWays) {
    auto w = Start();
    // Another site's cookie in Chromium, which must stay there.
    w->OpenInNewTab(other + "/elsewhere", 0);
    ASSERT_TRUE(Shows(*w, "elsewhere"));
    w->OpenInNewTab(base + "/signin", 0);
    ASSERT_TRUE(Shows(*w, "signed in"));
    w->NavigateCurrent(base + "/whoami?n=1");
    ASSERT_TRUE(Shows(*w, "who:1"));
    ASSERT_TRUE(Has(LastCookies(), "sess=s1") && Has(LastCookies(), "auth=a1")) << LastCookies();

    // To the compatibility engine: its first request is signed in.
    w->NavigateCurrent(base + "/whoami?n=2");
    ASSERT_TRUE(Shows(*w, "who:2"));
    w->SwitchEngine();
    ASSERT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
    ASSERT_TRUE(WaitUntil([&] { return cookieLog.size() >= 3; }, 20000));
    EXPECT_TRUE(Has(LastCookies(), "sess=s1")) << LastCookies();
    EXPECT_TRUE(Has(LastCookies(), "auth=a1")) << LastCookies();
    // The other site's cookie did not come along: a compatibility tab there has none.
    const int signedInPage = w->Tabs().ActivePageIndex();
    w->OpenInNewTab(other + "/whoami?n=3", 1);
    ASSERT_TRUE(Shows(*w, "who:3"));
    ASSERT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
    EXPECT_FALSE(Has(LastCookies(), "foreign")) << LastCookies();
    w->Tabs().ActivatePage(signedInPage);

    // Signed out in the compatibility engine; back in Chromium the site knows no one.
    w->NavigateCurrent(base + "/signout");
    ASSERT_TRUE(Shows(*w, "signed out"));
    w->NavigateCurrent(base + "/whoami?n=4");
    ASSERT_TRUE(Shows(*w, "who:4"));
    const size_t before = cookieLog.size();
    w->SwitchEngine();
    ASSERT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kChromium);
    ASSERT_TRUE(WaitUntil([&] { return cookieLog.size() > before; }, 20000));
    EXPECT_FALSE(Has(LastCookies(), "sess=")) << LastCookies();
    EXPECT_FALSE(Has(LastCookies(), "auth=")) << LastCookies();
    // The other site's cookie is still Chromium's.
    w->NavigateCurrent(other + "/whoami?n=5");
    ASSERT_TRUE(Shows(*w, "who:5"));
    EXPECT_TRUE(Has(LastCookies(), "foreign=f1")) << LastCookies();
}
