// The Chromium engine is the system's chromium: pages written for today's browsers run in a
// default tab, and the engine's own process dying costs no tab.
#include <csignal>

#include "E2eFixture.h"
#include "ProcessTree.h"
#include "engines/embed/TForeignView.h"

namespace {

class ChromiumEngineE2eTest : public ShellE2eTest {
protected:
    void AddRoutes(httplib::Server& r) override {
        // Each feature that an engine of 2020 lacks adds one to the count in the title; the
        // module comes through an import map.
        r.Get("/today", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>today</title>"
                "<script type=\"importmap\">{\"imports\":{\"count\":\"/count.js\"}}</script>"
                "</head><body><p class=\"a\"><b>x</b></p><script type=\"module\">"
                "import {add} from 'count';"
                "let n = 0;"
                "if (document.querySelector('p:has(> b)')) n = add(n);"
                "class C { static v; static { C.v = 1; } }"
                "if (C.v === 1) n = add(n);"
                "const {promise, resolve} = Promise.withResolvers();"
                "resolve(1);"
                "if (await promise === 1) n = add(n);"
                "document.title = 'features ' + add(n);"
                "</script></body></html>",
                "text/html; charset=utf-8");
        });
        r.Get("/count.js", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("export function add(n) { return n + 1; }", "text/javascript");
        });
    }

    // The Chromium process the browser drives (the one on the pipe).
    static pid_t EngineProcess() {
        for (pid_t pid : ProcessTree::Descendants("chromium"))
            if (ProcessTree::CommandLine(pid).find("--remote-debugging-pipe") != std::string::npos)
                return pid;
        return 0;
    }
};

}  // namespace

TEST_F(ChromiumEngineE2eTest, APageWrittenForTodaysBrowsersRunsInADefaultTab) {
    auto w = Start();
    w->OpenInNewTab(base + "/today", 0);
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("features 4")));
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, 0);
}

TEST_F(ChromiumEngineE2eTest, AChromiumThatIsKilledComesBackWithEveryTabAtItsAddress) {
    auto w = Start();
    w->OpenInNewTab(base + "/a", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->OpenInNewTab(base + "/b", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    const int pages = w->Tabs().PageCount();
    auto* view = dynamic_cast<TForeignView*>(w->Tabs().CurrentTab()->Shown()->Widget());
    ASSERT_NE(view, nullptr);
    const pid_t first = EngineProcess();
    ASSERT_NE(first, 0);
    kill(first, SIGKILL);
    ASSERT_TRUE(WaitUntil([&] {
        const pid_t now = EngineProcess();
        return now != 0 && now != first;
    }));
    // The tab shown is made anew, in a window of the new Chromium (the X server ended the old
    // one's with it), at its address; and so is the one behind it.
    EXPECT_TRUE(WaitUntil([&] { return view->Viewable(); }));
    EXPECT_TRUE(WaitUntil([&] { return w->Tabs().CurrentTab()->Shown()->Url() == base + "/b"; }));
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    EXPECT_EQ(w->Tabs().PageCount(), pages);
    w->Tabs().ActivatePage(w->Tabs().ActivePageIndex() - 1);
    EXPECT_TRUE(WaitUntil([&] { return w->Tabs().CurrentTab()->Shown()->Url() == base + "/a"; }));
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    SaveShot(w.get(), QStringLiteral("chromium_engine_came_back.png"));
}
