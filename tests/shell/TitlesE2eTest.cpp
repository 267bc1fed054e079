// The title a page ends with is what the history keeps, in both engines and whatever the page
// declares of its character set.
#include "E2eFixture.h"
#include "store/THistory.h"

namespace {

class TitlesE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {
protected:
    void AddRoutes(httplib::Server& r) override {
        // UTF-8 that says nothing of its character set, neither in the header nor in the page.
        r.Get("/undeclared", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>没有声明的标题</title></head><body><p>正文，"
                            "足够长的中文内容让引擎看出编码。这是一段中文。</p></body></html>",
                            "text/html");
        });
    }
    std::string StoredTitle(TFormMain& w, const std::string& path) {
        const auto found = w.History()->Search(path);
        return found.empty() ? std::string() : found.front().SiteName;
    }
};

}  // namespace

TEST_P(TitlesE2eTest, TheHistoryKeepsThePagesOwnTitle) {
    auto w = Start();
    for (const auto& [path, title] : {std::pair<std::string, std::string>{"/a", "页面甲"},
                                      {"/undeclared", "没有声明的标题"}}) {
        w->OpenInNewTab(base + path, GetParam());
        ASSERT_TRUE(TitleIs(*w, QString::fromStdString(title))) << path;
        EXPECT_TRUE(WaitUntil([&] { return StoredTitle(*w, path) == title; }, 5000))
            << path << ": " << StoredTitle(*w, path);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, TitlesE2eTest, ::testing::Values(0, 1), EngineName);
