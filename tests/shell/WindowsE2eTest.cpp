// Several windows in one browser process share the sign-ins and the store, and the session
// keeps every window while the browser runs, not only at an orderly close.
#include <QTest>
#include <chrono>
#include <thread>

#include "E2eFixture.h"
#include "shell/TSessionKeeper.h"
#include "store/TDb.h"
#include "store/THistory.h"
#include "store/TPageLog.h"

namespace {

class WindowsE2eTest : public ShellE2eTest {
protected:
    void AddRoutes(httplib::Server& r) override {
        r.Get("/sign-in", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "who=alice; Path=/");
            res.set_content(Page("signed in"), "text/html; charset=utf-8");
        });
        r.Get("/who", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Page("who: " + req.get_header_value("Cookie")),
                            "text/html; charset=utf-8");
        });
        r.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            res.set_content(Page("slow"), "text/html; charset=utf-8");
        });
    }
    // The session in the store: "address window" per row, window by window.
    std::vector<std::string> Session() {
        return Rows("SELECT url || ' ' || win FROM wb_page_log ORDER BY win, id");
    }
    // Closes a window "新建窗口" made, and lets it go before the services it used.
    static void CloseWindow(TFormMain* window) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TFormMain* OtherWindow(TFormMain& first) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* main = dynamic_cast<TFormMain*>(window); main && main != &first) return main;
        return nullptr;
    }
};

}  // namespace

TEST_F(WindowsE2eTest, ANewWindowIsSignedInWhereTheFirstIsAndTheSessionKeepsBoth) {
    auto w = Start({base + "/sign-in"});
    TFormMain::OpenWindowsWith(*services.back());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("signed in")));
    w->NewWindow(base + "/who");
    TFormMain* second = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (second = OtherWindow(*w)) != nullptr; }));
    ASSERT_TRUE(TitleIs(*second, QStringLiteral("who: who=alice")));
    QTest::qWait(300);
    second->grab().save(QStringLiteral(SKR_TEST_OUTPUT "/second-window.png"));
    // Written a moment after the change, with nobody closing anything.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Session() == std::vector<std::string>{base + "/sign-in 0", base + "/who 1"};
        },
        5000))
        << ::testing::PrintToString(Session());
    // A window closed while another stays is gone from the session.
    CloseWindow(second);
    EXPECT_EQ(Session(), std::vector<std::string>{base + "/sign-in 0"});
}

TEST_F(WindowsE2eTest, ATabStillLoadingAtTheCloseIsKept) {
    auto w = Start({base + "/a"});
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->OpenInNewTab(base + "/slow", 0);
    QTest::qWait(200);
    w->close();
    EXPECT_EQ(Session(), (std::vector<std::string>{base + "/a 0", base + "/slow 0"}));
}

TEST_F(WindowsE2eTest, TheLastSessionReopensEveryWindow) {
    {
        TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile").Prepare();
        TDb db;
        ASSERT_TRUE(db.Open(DatabasePath()));
        TPageLog log(db);
        ASSERT_TRUE(log.ReplaceUrls({{base + "/a", 0}, {base + "/b", 1}, {base + "/c", 1}}));
        db.Execute("UPDATE wb_config SET cfg_value = '0' WHERE cfg_key = 2");
    }
    auto w = Start();
    EXPECT_FALSE(w->PanelConfirm()->isVisible());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    TFormMain* second = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (second = OtherWindow(*w)) != nullptr; }));
    ASSERT_TRUE(TitleIs(*second, QStringLiteral("Page B")));
    EXPECT_EQ(second->Tabs().PageCount(), 4);  // /b shown, /c waiting to be shown
    CloseWindow(second);
}

TEST_F(WindowsE2eTest, ATabMovedToAnotherWindowKeepsItsBackList) {
    auto w = Start({base + "/a"});
    TFormMain::OpenWindowsWith(*services.back());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->NavigateCurrent(base + "/b");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    w->OpenInNewTab(base + "/stays", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("中文标题：stays")));
    w->Tabs().ActivatePage(1);

    // Into a new window: the tab leaves this one and is no closed tab.
    w->MoveActiveTabTo(nullptr);
    TFormMain* second = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (second = OtherWindow(*w)) != nullptr; }));
    ASSERT_TRUE(TitleIs(*second, QStringLiteral("Page B")));
    EXPECT_EQ(second->Tabs().PageCount(), 3);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 3; }));
    EXPECT_TRUE(w->Services().History()->GetClosed().empty());
    ASSERT_TRUE(WaitUntil([&] { return second->Tabs().CurrentTab()->Shown()->CanGoBack(); }));
    second->Tabs().CurrentTab()->Shown()->GoBack();
    ASSERT_TRUE(TitleIs(*second, QStringLiteral("页面甲")));

    // Back again, as its window's only tab: that window goes.
    second->MoveActiveTabTo(w.get());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    EXPECT_EQ(w->Tabs().PageCount(), 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(WaitUntil([&] { return OtherWindow(*w) == nullptr; }));
    EXPECT_TRUE(w->Services().History()->GetClosed().empty());
}
