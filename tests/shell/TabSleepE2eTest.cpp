// Sleeping background tabs with the real engines: the view goes, the tab keeps its address and
// title, and showing it brings the page back where it was; a tab with typed text stays awake.
#include <QProcess>
#include <atomic>

#include "E2eFixture.h"
#include "XInput.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TTabSheet.h"
#include "shell/TTabSleeper.h"

namespace {

class TabSleepE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {
protected:
    void AddRoutes(httplib::Server& r) override {
        // A long page that scrolls itself down on its first visit only, and says where it is.
        r.Get("/long", [this](const httplib::Request& req, httplib::Response& res) {
            const bool engine = !IconFetcher(req);
            const bool first = engine && longRequests++ == 0;
            res.set_header("Cache-Control", "no-store");
            res.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>long</title></head>"
                "<body><div style=\"height:6000px\">长页面</div><script>" +
                    std::string(first ? "window.scrollTo(0, 1500);" : "") +
                    "setInterval(function(){document.title='y=' + "
                    "(window.pageYOffset || document.documentElement.scrollTop);}, 100);"
                    "</script></body></html>",
                "text/html; charset=utf-8");
        });
        r.Get("/links", [](const httplib::Request&, httplib::Response& res) {
            // One link over the whole page, wherever the click lands.
            res.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>links"
                "</title></head><body style=\"margin:0\"><a href=\"/b\" "
                "target=\"_blank\" style=\"display:block;height:2000px\">链接</a>"
                "</body></html>",
                "text/html; charset=utf-8");
        });
        r.Get("/typed", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("typed",
                                 "<input id=\"q\"><script>document.getElementById('q').value = "
                                 "'半句话';</script>"),
                            "text/html; charset=utf-8");
        });
    }
    int PageOf(TFormMain& w, const std::string& url) {
        for (int page = 1; page < w.Tabs().PageCount() - 1; ++page) {
            TBrowserTab* tab = w.Tabs().TabById(w.Tabs().Page(page)->Tag);
            if (tab && (tab->PendingUrl == url || (tab->Shown() && tab->Shown()->Url() == url)))
                return page;
        }
        return -1;
    }
    std::atomic<int> longRequests{0};
};

}  // namespace

TEST_P(TabSleepE2eTest, ASleepingTabComesBackWithAddressTitleAndScrollPosition) {
    auto w = Start();
    w->OpenInNewTab(base + "/long", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("y=1500")));
    w->OpenInNewTab(base + "/typed", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("typed")));
    w->OpenInNewTab(base + "/b", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    const int longPage = PageOf(*w, base + "/long");
    const int typedPage = PageOf(*w, base + "/typed");
    ASSERT_GT(longPage, 0);
    ASSERT_GT(typedPage, 0);

    w->Sleeper()->SleepAfterMs = [] { return int64_t{300}; };
    w->Sleeper()->Timer().setInterval(100);
    ASSERT_TRUE(
        WaitUntil([&] { return !w->Tabs().TabById(w->Tabs().Page(longPage)->Tag)->Shown(); }));
    WaitUntil([] { return false; }, 1000);
    // The page with typed text keeps its view, and so does the shown one.
    EXPECT_TRUE(w->Tabs().TabById(w->Tabs().Page(typedPage)->Tag)->Shown());
    EXPECT_TRUE(w->Tabs().CurrentTab()->Shown());
    EXPECT_EQ(w->Tabs().TabById(w->Tabs().Page(longPage)->Tag)->PendingUrl, base + "/long");
    EXPECT_EQ(w->Tabs().PageCaption(longPage), QStringLiteral("y=1500"));

    w->Sleeper()->SleepAfterMs = [] { return int64_t{0}; };
    w->Tabs().ActivatePage(longPage);
    ASSERT_TRUE(WaitUntil([&] { return longRequests == 2; }));
    // Loaded again from the server (which no longer scrolls it): the page itself reports the
    // position that was kept.
    TEngineView* view = w->Tabs().CurrentTab()->Shown();
    EXPECT_TRUE(WaitUntil([&] {
        return view->Url() == base + "/long" && view->Title() == "y=1500";
    })) << view->Url()
        << " " << view->Title();
    EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), base + "/long");
}

// Chromium made every tab a page asked for a pop-up that never sleeps, links included.
using LinkTabSleepE2eTest = TabSleepE2eTest;

TEST_F(LinkTabSleepE2eTest, ATabOpenedByAMiddleClickSleepsLikeAnyOther) {
    auto w = Start({base + "/links"});
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("links")));
    w->activateWindow();
    w->raise();
    TEngineView* view = w->Tabs().CurrentTab()->Shown();
    ASSERT_TRUE(XInput::PageReady(view));
    XInput::Click(view->Widget(), QPoint(60, 60), 2);
    ASSERT_TRUE(WaitUntil([&] { return PageOf(*w, base + "/b") > 0; }));
    const int linkPage = PageOf(*w, base + "/b");
    EXPECT_EQ(w->Tabs().CurrentTab()->Shown()->Url(), base + "/links");  // it opened behind
    ASSERT_TRUE(
        WaitUntil([&] { return w->Tabs().TabById(w->Tabs().Page(linkPage)->Tag)->Loaded == 1; }));

    w->Sleeper()->SleepAfterMs = [] { return int64_t{300}; };
    w->Sleeper()->Timer().setInterval(100);
    EXPECT_TRUE(
        WaitUntil([&] { return !w->Tabs().TabById(w->Tabs().Page(linkPage)->Tag)->Shown(); }));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, TabSleepE2eTest, ::testing::Values(0, 1), EngineName);
