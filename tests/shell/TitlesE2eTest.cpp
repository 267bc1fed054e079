// The title a page ends with is what the history keeps, in both engines and whatever the page
// declares of its character set.
#include <atomic>

#include "E2eFixture.h"
#include "shell/TStartPage.h"
#include "store/TFavorites.h"
#include "store/THistory.h"

namespace {

class TitlesE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {
protected:
    void AddRoutes(httplib::Server& r) override {
        // UTF-8 that says nothing of its character set, neither in the header nor in the page.
        r.Get("/undeclared", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><head><title>没有声明的标题</title></head><body><p>正文，"
                "足够长的中文内容让引擎看出编码。这是一段中文。</p></body></html>",
                "text/html");
        });
        // Refused until the user has signed in elsewhere.
        r.Get("/members/area", [this](const httplib::Request&, httplib::Response& res) {
            if (signedIn) return res.set_content(Page("会员区"), "text/html; charset=utf-8");
            res.status = 401;
            res.set_content(Page("请先登录"), "text/html; charset=utf-8");
        });
    }
    std::atomic<bool> signedIn{false};
    std::string StoredTitle(TFormMain& w, const std::string& path) {
        const auto found = w.Services().History()->Search(path);
        return found.empty() ? std::string() : found.front().SiteName;
    }
};

}  // namespace

TEST_P(TitlesE2eTest, TheHistoryKeepsThePagesOwnTitle) {
    auto w = Start();
    for (const auto& [path, title] :
         {std::pair<std::string, std::string>{"/a", "页面甲"}, {"/undeclared", "没有声明的标题"}}) {
        w->OpenInNewTab(base + path, GetParam());
        ASSERT_TRUE(TitleIs(*w, QString::fromStdString(title))) << path;
        EXPECT_TRUE(WaitUntil([&] { return StoredTitle(*w, path) == title; }, 5000))
            << path << ": " << StoredTitle(*w, path);
    }
}

TEST_P(TitlesE2eTest, PagesThatFailedAreNoTilesOfTheStartPage) {
    auto w = Start();
    const std::string good = base + "/deep/path/of/a/page/with/a/long/address";
    const std::string unreachable = "http://127.0.0.1:1/search?q=x";
    for (const std::string& url : {good, base + "/members/area", unreachable}) {
        w->OpenInNewTab(url, GetParam());
        WaitUntil([&] { return w->Tabs().CurrentTab()->Loaded == 1; }, 10000);
        WaitUntil([] { return false; }, 300);
    }
    // The failed pages stay in the history; the tiles offer what the user can come back to.
    EXPECT_FALSE(w->Services().History()->Search("members/area").empty());
    const auto tiles = w->Services().History()->MostVisited(12);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].SiteUrl, good);
    // A tile names the site; the whole address is its tip.
    const std::string html = TStartPage::Html(tiles, {});
    EXPECT_NE(html.find("<span class=\"url\">" + base.substr(7) + "</span>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("title=\"" + good + "\""), std::string::npos);

    // Once it loads, it is a tile again.
    signedIn = true;
    w->NavigateCurrent(base + "/members/area");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("会员区")));
    EXPECT_TRUE(
        WaitUntil([&] { return w->Services().History()->MostVisited(12).size() == 2; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, TitlesE2eTest, ::testing::Values(0, 1), EngineName);
