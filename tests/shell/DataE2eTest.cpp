// The options tab, the history window and clearing browsing data with the real engines.
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <atomic>
#include <fstream>

#include "E2eFixture.h"
#include "common/FileUtils.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/TDataWindows.h"
#include "store/TConfig.h"
#include "store/TDb.h"
#include "store/ui/TFormClearCache.h"
#include "store/ui/TFormManageHistory.h"
#include "store/ui/TFormOption.h"
#include "store/ui/THistoryListModel.h"

namespace {

// The fixture's routes set and echo a cookie and serve a cacheable image. It also counts how often
// the server sends that image and counts rows in the profile database.
class DataE2eTest : public ShellE2eTest {
protected:
    void AddRoutes(httplib::Server& r) override {
        // A page that sets a cookie from its script, one that shows the cookies the server got,
        // and a page with an image the engines may keep in their caches.
        r.Get("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
            // The cookie is set from script with path "/". The title "set:sign=in" therefore shows
            // that the engine stored it.
            res.set_content(Page("set",
                                 "<script>document.cookie = 'sign=in; max-age=3600; path=/';"
                                 "document.title = 'set:' + document.cookie;</script>"),
                            "text/html; charset=utf-8");
        });
        r.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // no-store makes every visit reach the server. The title then reports the Cookie
            // header of that request: "cookie=sign=in" before clearing and "cookie=" after.
            res.set_header("Cache-Control", "no-store");
            res.set_content(Page("cookie=" + req.get_header_value("Cookie")),
                            "text/html; charset=utf-8");
        });
        r.Get("/cached-page", [](const httplib::Request&, httplib::Response& res) {
            // The page itself is never reused, but its image may come from a cache. The image
            // count alone then shows whether a cache served it.
            res.set_header("Cache-Control", "no-store");
            res.set_content(Page("cached page", "<img src=\"/cached.png\">"),
                            "text/html; charset=utf-8");
        });
        r.Get("/cached.png", [this](const httplib::Request&, httplib::Response& res) {
            // Each request that reaches the server adds one. With max-age 3600, a second page load
            // that leaves the count at 1 means the image came from a cache.
            ++imageRequests;
            res.set_header("Cache-Control", "max-age=3600");
            res.set_content(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'),
                            "image/png");
        });
    }
    // Waits up to 30 s for the window title to start with the text, because the window adds a
    // suffix after the page's title. A miss is recorded as a failure but still returned, so the
    // caller can stop with ASSERT.
    static bool LastTitleIs(TFormMain& w, const QString& title) {
        const bool seen = WaitUntil([&] { return w.windowTitle().startsWith(title); }, 30000);
        if (!seen) ADD_FAILURE() << w.windowTitle().toStdString();
        return seen;
    }
    // Opens the profile database anew on each call and reads COUNT(*). The table name is joined
    // into the query text, so only fixed names are passed.
    long long Count(const std::string& table) {
        TDb db;
        db.Open(DatabasePath());
        return db.Query("SELECT COUNT(*) AS n FROM " + table)->AsInteger("n");
    }
    // Atomic because the server's handlers run on its own threads while the test reads the count.
    std::atomic<int> imageRequests{0};
};

}  // namespace

TEST_F(DataE2eTest, OptionsTabStoresTheStartUpModeForTheNextStart) {
    auto w = Start({base + "/a"});
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    // "about:config" typed into the address bar opens the one options tab.
    w->NavigateCurrent("about:config");
    auto* options =
        dynamic_cast<TFormOption*>(w->findChild<QWidget*>(QStringLiteral("TFormOption")));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(w->Tabs().PageCaption(w->Tabs().ActivePageIndex()), QStringLiteral("选项设置"));
    EXPECT_EQ(w->Frame()->EditUrl->text(), QStringLiteral("about:config"));
    const int pages = w->Tabs().PageCount();
    // A second about:config reuses the existing options tab instead of adding one.
    w->OpenInNewTab("about:config", 0);
    EXPECT_EQ(w->Tabs().PageCount(), pages);
    w->activateWindow();
    // The window must be active for setFocus to give the check box focus, which is what the next
    // line checks.
    QApplication::setActiveWindow(w.get());
    options->bsSkinCheckRadioBoxOpenExitPage->setChecked(true);
    options->bsSkinCheckRadioBoxOpenExitPage->setFocus();
    ASSERT_TRUE(options->bsSkinCheckRadioBoxOpenExitPage->hasFocus());
    // Closing the browser with the control focused still stores it.
    w->close();
    // Destroying the window ends the first run. The next Start reads the stored setting back.
    w.reset();

    w = Start();
    // Checking the box to reopen the last pages is stored as StartupMode 0.
    EXPECT_EQ(w->Services().Config()->StartupMode, 0);
    // The last session is back at once, with no start page and no question before it.
    EXPECT_FALSE(w->PanelConfirm()->isVisible());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    for (int i = 0; i < w->Tabs().PageCount(); ++i)
        EXPECT_NE(w->Tabs().PageCaption(i), QStringLiteral("新标签页")) << i;
}

TEST_F(DataE2eTest, ClearingRemovesCookiesCachesAndHistoryInBothEnginesAndKeepsTheRest) {
    auto w = Start({base + "/set-cookie"});
    ASSERT_TRUE(LastTitleIs(*w, QStringLiteral("set:sign=in")));
    w->OpenInNewTab(base + "/set-cookie", 1);  // the compatibility engine
    ASSERT_TRUE(LastTitleIs(*w, QStringLiteral("set:sign=in")));
    for (int engine : {0, 1}) {
        w->OpenInNewTab(base + "/echo", engine);
        ASSERT_TRUE(LastTitleIs(*w, QStringLiteral("cookie=sign=in"))) << engine;
    }
    w->OpenInNewTab(base + "/cached-page", 0);
    ASSERT_TRUE(WaitUntil([&] { return imageRequests == 1; }));
    w->OpenInNewTab(base + "/cached-page", 0);
    ASSERT_TRUE(LastTitleIs(*w, QStringLiteral("cached page")));
    // The predicate never holds, so this is a fixed one-second pause. It gives any extra image
    // request time to arrive before the count is checked.
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(imageRequests, 1);  // the second time from the cache
    ASSERT_GT(Count("wb_history"), 0);
    {
        TDb db;
        db.Open(DatabasePath());
        // A favourite written straight into the database, so the test can show that clearing keeps
        // it.
        ASSERT_TRUE(db.Execute(
            "INSERT INTO wb_fav (fav_name, fav_url, ranking) VALUES ('f', 'http://f/', 1)"));
    }
    const std::string download = w->Services().Context().profile.downloadFolder + "kept.bin";
    // A file in the download folder, which clearing must leave alone.
    ForceDirectories(w->Services().Context().profile.downloadFolder);
    { std::ofstream(download) << "data"; }

    bool cleared = false;
    // The handler must be registered first, because OpenClearing blocks until the modal window is
    // gone.
    WhenModal([&](QWidget* modal) {
        auto* window = dynamic_cast<TFormClearCache*>(modal);
        ASSERT_NE(window, nullptr);
        // Only the cookie box is set here, yet history and the image cache are cleared too, as the
        // checks below expect.
        window->bsSkinCheckRadioBoxCookie->setChecked(true);
        window->bsSkinButtonClear->click();
        cleared = true;
    });
    w->DataWindows()->OpenClearing();  // returns when the window has closed itself
    ASSERT_TRUE(cleared);
    EXPECT_EQ(Count("wb_history") + Count("wb_page_log"), 0);
    EXPECT_EQ(Count("wb_fav"), 1);
    EXPECT_EQ(Count("wb_config"), 14);
    // Clearing empties tables but keeps the database file, the favourites, the config rows and the
    // downloaded file.
    EXPECT_TRUE(FileExists(DatabasePath()));
    EXPECT_TRUE(FileExists(download));

    WaitUntil([] { return false; }, 500);  // the engines finish clearing on their own
    for (int engine : {0, 1}) {
        w->OpenInNewTab(base + "/echo", engine);
        // A title starting with "cookie=" would also match while the cookie is still sent. The
        // exact title on the next line proves nothing follows the "=".
        ASSERT_TRUE(LastTitleIs(*w, QStringLiteral("cookie="))) << engine;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("cookie= - Quillmere 1.0")) << engine;
    }
    w->OpenInNewTab(base + "/cached-page", 0);
    // A second request for the image shows that clearing emptied the cache.
    EXPECT_TRUE(WaitUntil([&] { return imageRequests == 2; }));
}

TEST_F(DataE2eTest, HistoryWindowOpensAVisitInANewTab) {
    auto w = Start({base + "/a"});
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->NavigateCurrent(base + "/b");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    const int pages = w->Tabs().PageCount();
    bool seen = false;
    WhenModal([&](QWidget* modal) {
        auto* window = dynamic_cast<TFormManageHistory*>(modal);
        ASSERT_NE(window, nullptr);
        // Waits until both visits, /a and /b, are listed. The last row is the visit to /a, as the
        // title expected below shows.
        ASSERT_TRUE(WaitUntil([&] { return window->Model()->rowCount() >= 2; }));
        window->OpenInNewTab(window->Model()->Row(window->Model()->rowCount() - 1).SiteUrl);
        seen = true;
        window->close();
    });
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    // Ctrl+H opens the history window as a modal. The key press returns only after that window is
    // closed, so the handler has already run.
    QTest::keyClick(w.get(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 1; }));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
}
