// The bar over a Chromium page that needs the compatibility engine, with the real engines.
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

#include "E2eFixture.h"
#include "shell/page/TSwitchSuggestion.h"

namespace {

class SwitchSuggestionE2eTest : public ShellE2eTest {
protected:
    void AddRoutes(httplib::Server& r) override {
        r.Get("/bank", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("网上银行",
                                 "<object classid=\"clsid:E9BEA7E1-3CE1-4F02-ACC4-"
                                 "2CF9DC8E2B5E\" width=150 height=22></object>"),
                            "text/html; charset=utf-8");
        });
        r.Get("/modern", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta "
                "http-equiv=\"X-UA-Compatible\" content=\"IE=edge\"><title>现代页面</title></head>"
                "<body><script>var tip='请使用IE浏览器';</script><p>欢迎</p></body></html>",
                "text/html; charset=utf-8");
        });
    }
    static QFrame* Bar(TFormMain& w) { return w.SwitchSuggestion()->Bar(); }
};

}  // namespace

TEST_F(SwitchSuggestionE2eTest, ThePageThatNeedsItIsOfferedTheSwitchAndALookAlikeIsNot) {
    auto w = Start();
    w->OpenInNewTab(base + "/modern", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("现代页面")));
    // A condition that never holds makes WaitUntil a fixed 800 ms pause, so a late bar would still
    // be seen before the check that none appeared.
    WaitUntil([] { return false; }, 800);
    EXPECT_EQ(Bar(*w), nullptr);

    w->OpenInNewTab(base + "/bank", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("网上银行")));
    // Bar() yields nullptr while no bar is shown, so waiting for a non-null result is waiting for
    // the offer.
    ASSERT_TRUE(WaitUntil([&] { return Bar(*w) != nullptr; }));
    WaitUntil([] { return false; }, 600);  // the page redrawn below the bar
    SaveShot(w->grab().toImage(), "switch_suggestion.png");
    // Once: the tab changes engine, the site's choice is not stored.
    Bar(*w)->findChild<QPushButton*>(QStringLiteral("ButtonSwitchOnce"))->click();
    ASSERT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
    // LIKE with the host and a trailing wildcard matches the row whatever port the local server
    // took.
    EXPECT_TRUE(Rows("SELECT domain FROM wb_domain_kernel WHERE domain LIKE '127.0.0.1%'").empty());
    EXPECT_EQ(Bar(*w), nullptr);

    // Always: stored for the site.
    w->OpenInNewTab(base + "/bank?again", 0);
    // The query string makes this a fresh load of the same site; since "once" stored nothing, the
    // bar is offered again.
    ASSERT_TRUE(WaitUntil([&] { return Bar(*w) != nullptr; }));
    Bar(*w)->findChild<QPushButton*>(QStringLiteral("ButtonSwitchAlways"))->click();
    ASSERT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
    // The choice is stored as kernel "1" for the host, read back as text through the first column.
    EXPECT_EQ(Rows("SELECT kernel FROM wb_domain_kernel WHERE domain LIKE '127.0.0.1%'"),
              std::vector<std::string>{"1"});
}

TEST_F(SwitchSuggestionE2eTest, AClosedBarStaysAwayFromThatSiteForTheRun) {
    auto w = Start();
    w->OpenInNewTab(base + "/bank", 0);
    ASSERT_TRUE(WaitUntil([&] { return Bar(*w) != nullptr; }));
    Bar(*w)->findChild<QToolButton*>(QStringLiteral("ButtonCloseSuggestion"))->click();
    EXPECT_EQ(Bar(*w), nullptr);
    // The same site at another address, after the bar was closed, must not bring the bar back in
    // this run.
    w->NavigateCurrent(base + "/bank?later");
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().CurrentTab()->Loaded; }));
    // Fixed pause after the load so a delayed offer would have time to show.
    WaitUntil([] { return false; }, 800);
    EXPECT_EQ(Bar(*w), nullptr);
    // Closing the bar does not switch the engine: the tab stays on Chromium.
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kChromium);
}
