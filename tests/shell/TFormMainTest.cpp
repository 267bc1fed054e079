#include <QFile>
#include <QKeyEvent>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include "ScriptedShellFixture.h"
#include "common/TextUtils.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TTabSheet.h"
#include "shell/TabStripLogic.h"
#include "shell/page/TClosedTabs.h"
#include "store/TConfig.h"
#include "store/TDb.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"
#include "store/TPageLog.h"
#include "support/TReferenceService.h"

TEST(TabStripLogic, WidthsAndCaptions) {
    // 5 visible tabs (7 pages) with 600 pixels of room: 120 each; 3 visible tabs: 178.
    EXPECT_EQ(TabStripLogic::TabWidth(7, 600 + 100 + 90, 100), 120);
    EXPECT_EQ(TabStripLogic::TabWidth(5, 600 + 100 + 90, 100), 178);
    EXPECT_EQ(TabStripLogic::TabWidth(2, 10, 0), 178);
    EXPECT_EQ(TabStripLogic::NewTabButtonLeft(7, 120), 56 + 5 * 120 + 4);
    // Ten pixels a byte: 178 - 19 - 25 leaves room for 13 bytes; "…" takes 3.
    auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    EXPECT_EQ(TabStripLogic::CutCaption("  abcdefghijklm  ", 178, width), "abcdefghijklm");
    EXPECT_EQ(TabStripLogic::CutCaption("  abcdefghijklmnop  ", 178, width), "abcdefghij…");
    EXPECT_EQ(TabStripLogic::CutCaption("ab  cdefg", 110, width), "ab…");  // no blank before "…"
    EXPECT_EQ(TabStripLogic::CutCaption("abcdef", 60, width), "");
    EXPECT_EQ(TabStripLogic::CutCaption(
                  "中文标题很长很长很长", 100,
                  [](const std::string& s) { return static_cast<int>(s.size()) * 5; }),
              "中文…");
    EXPECT_TRUE(TabStripLogic::ShowsClose(60, false));
    EXPECT_FALSE(TabStripLogic::ShowsClose(59, false));
    EXPECT_TRUE(TabStripLogic::ShowsClose(30, true));
    EXPECT_EQ(TabStripLogic::VisibleTabAt(56 + 130, 120, 3), 1);
    EXPECT_EQ(TabStripLogic::VisibleTabAt(30, 120, 3), -1);
    EXPECT_EQ(TabStripLogic::VisibleTabAt(56 + 400, 120, 3), -1);
}

TEST_F(TFormMainTest, OfflineStartOpensTheBrowsersOwnStartPageInChromium) {
    {
        TDb db;
        TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile").Prepare();
        ASSERT_TRUE(db.Open(DatabasePath()));
        THistory(db).Add({"", "常去的网站", "http://often.test/", 0, false});
    }
    engines.titles["http://often.test/"] = "常去的网站";
    auto w = Start();
    ASSERT_EQ(w->Tabs().PageCount(), 3);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kChromium);
    // A page of the browser's own, served under its own scheme (no local page's rights),
    // offering what the user visits.
    const std::string home = w->Services().Answers().startPageUrl;
    ASSERT_EQ(home, "skerrow://pages/start.html");
    EXPECT_EQ(Shown(*w)->Url(), home);
    QFile page(
        QString::fromStdString(w->Services().Context().profile.userDataDir + "pages/start.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("http://often.test/")));
    EXPECT_TRUE(html.contains(QStringLiteral("常去的网站")));
    // The field is empty and has the cursor, ready for an address.
    EXPECT_EQ(w->Frame()->EditUrl->text(), QString());
    EXPECT_TRUE(w->Frame()->EditUrl->hasFocus());
    EXPECT_EQ(w->Frame()->LabelAd->text(), QStringLiteral("今日特卖"));
    EXPECT_EQ(w->Frame()->EditSearch->text(), QStringLiteral("里约奥运会"));
    // Neither history nor the saved session keep it.
    w->close();
    EXPECT_TRUE(Rows("SELECT url FROM wb_page_log").empty());
    EXPECT_TRUE(Rows("SELECT site_url FROM wb_history WHERE site_url LIKE 'skerrow:%'").empty());
}

TEST_F(TFormMainTest, SiteStoredWithIeOpensInIeAndAChromiumTabFollowingALinkSwitches) {
    auto w = Start();
    w->Services().Kernels()->SetKernel("http://legacy.test/index", 1);
    w->OpenInNewTab("http://legacy.test/page", 0);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
    EXPECT_EQ(engines.ieViews, 1);

    w->OpenInNewTab("http://modern.test/", 0);
    ASSERT_TRUE(Settled(*w));
    TBrowserTab* tab = w->Tabs().CurrentTab();
    ASSERT_EQ(tab->Kernel, TBrowserTab::kChromium);
    static_cast<TScriptedEngine*>(tab->Browser.get())->Navigate("http://legacy.test/other?x=1");
    ASSERT_TRUE(WaitUntil(
        [&] { return tab->Kernel == TBrowserTab::kIe && tab->WebBrowser && tab->Loaded; }));
    EXPECT_EQ(tab->WebBrowser->Url(), "http://legacy.test/other?x=1");
    EXPECT_EQ(w->Frame()->EditUrl->text(), QStringLiteral("http://legacy.test/other?x=1"));
}

TEST_F(TFormMainTest, SwitchingToIeAndBackReusesTheChromiumView) {
    auto w = Start();
    w->OpenInNewTab("http://site.test/", 0);
    ASSERT_TRUE(Settled(*w));
    TBrowserTab* tab = w->Tabs().CurrentTab();
    auto* chromium = static_cast<TScriptedEngine*>(tab->Browser.get());
    w->SwitchEngine();
    ASSERT_TRUE(WaitUntil(
        [&] { return tab->WebBrowser && tab->WebBrowser->Url() == "http://site.test/"; }));
    EXPECT_EQ(chromium->loads.back(), "about:blank");
    EXPECT_EQ(w->Services().Kernels()->LookupKernel("http://site.test/x").kernel, 1);
    w->SwitchEngine();
    ASSERT_TRUE(WaitUntil([&] { return tab->Browser->Url() == "http://site.test/"; }));
    EXPECT_EQ(tab->Browser.get(), chromium);
    EXPECT_EQ(engines.chromiumViews, 2);
    EXPECT_EQ(engines.ieViews, 1);
    // The hidden view's blank page never becomes the tab's address, shown or saved.
    ASSERT_TRUE(WaitUntil([&] { return tab->WebBrowser->Url() == "about:blank"; }));
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Frame()->EditUrl->text(), QStringLiteral("http://site.test/"));
    EXPECT_EQ(w->Tabs().Slot(w->Tabs().ActivePageIndex()).Url, "http://site.test/");
    // The engine chosen by hand is remembered for the site.
    EXPECT_EQ(w->Services().Kernels()->LookupKernel("http://site.test/x").kernel, 0);
    // About:blank never reaches the table.
    EXPECT_TRUE(
        Rows(
            "SELECT domain FROM wb_domain_kernel WHERE lower(domain) LIKE '%blank%' OR domain = ''")
            .empty());
}

TEST_F(TFormMainTest, IeTitleChangeRecordsTheFullAddress) {
    engines.titles["http://ie.test/list?page=2&q=中文"] = "列表第二页";
    auto w = Start();
    w->OpenInNewTab("http://ie.test/list?page=2&q=中文", 1);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().PageCaption(w->Tabs().ActivePageIndex()), QStringLiteral("列表第二页"));
    EXPECT_EQ(w->Frame()->EditUrl->text(), QStringLiteral("http://ie.test/list?page=2&q=中文"));
    const auto found = w->Services().History()->Search("page=2");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].SiteUrl, "http://ie.test/list?page=2&q=中文");
    EXPECT_EQ(found[0].SiteName, "列表第二页");
}

TEST_F(TFormMainTest, ClosingTabsActivatesTheLeftNeighbourAndTheLastOneEndsTheProgram) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->NavigateCurrent("http://one.test/");
    w->OpenInNewTab("http://two.test/", 0);
    w->OpenInNewTab("http://three.test/", 0);
    ASSERT_TRUE(Settled(*w));
    ASSERT_EQ(w->Tabs().ActivePageIndex(), 3);
    w->Tabs().PostCloseTab(3);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 4; }));
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 2);
    EXPECT_EQ(Shown(*w)->Url(), "http://two.test/");
    // The closed page is recorded as closed and can be reopened.
    EXPECT_EQ(w->Services().History()->GetClosed().at(0).SiteUrl, "http://three.test/");

    // A tab in the middle closed while another is active keeps the active page.
    w->Tabs().ActivatePage(1);
    w->Tabs().PostCloseTab(2);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 3; }));
    EXPECT_EQ(Shown(*w)->Url(), "http://one.test/");

    w->Tabs().PostCloseTab(1);
    ASSERT_TRUE(WaitUntil([&] { return !w->isVisible(); }));
    EXPECT_EQ(Rows("SELECT url FROM wb_page_log ORDER BY id"),
              std::vector<std::string>{"http://one.test/"});
}

TEST_F(TFormMainTest, ReopenBringsBackClosedPagesNewestFirst) {
    auto w = Start();
    w->OpenInNewTab("http://a.test/", 0);
    w->OpenInNewTab("http://b.test/", 0);
    ASSERT_TRUE(Settled(*w));
    w->Tabs().PostCloseTab(2);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 4; }));
    w->Tabs().PostCloseTab(2);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 3; }));
    w->ClosedTabs()->Reopen();
    w->ClosedTabs()->Reopen();
    ASSERT_TRUE(Settled(*w));
    ASSERT_EQ(w->Tabs().PageCount(), 5);
    EXPECT_EQ(
        static_cast<TScriptedEngine*>(w->Tabs().TabById(w->Tabs().Page(2)->Tag)->Shown())->Url(),
        "http://b.test/");
    EXPECT_EQ(
        static_cast<TScriptedEngine*>(w->Tabs().TabById(w->Tabs().Page(3)->Tag)->Shown())->Url(),
        "http://a.test/");
}

TEST_F(TFormMainTest, CtrlHeldKeepsTheCurrentTab) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->NavigateCurrent("http://first.test/");
    ASSERT_TRUE(WaitUntil([&] { return w->Frame()->EditUrl->text() == "http://first.test/"; }));
    ctrlHeld = true;
    w->OpenInNewTab("http://background.test/", 0);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().PageCount(), 4);
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 1);
    EXPECT_EQ(w->Frame()->EditUrl->text(), QStringLiteral("http://first.test/"));

    // A tab asked for by key or button comes to front although Ctrl is held for the key:
    // what is typed next goes into its address field.
    const std::vector<std::pair<const char*, std::function<void()>>> asks = {
        {"Ctrl+T", [&] { QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier); }},
        {"the + button", [&] { w->Frame()->bsSkinSpeedButtonNewTab->click(); }},
    };
    for (const auto& [what, ask] : asks) {
        const int before = w->Tabs().PageCount();
        ask();
        ASSERT_TRUE(Settled(*w)) << what;
        EXPECT_EQ(w->Tabs().PageCount(), before + 1) << what;
        EXPECT_EQ(w->Tabs().ActivePageIndex(), w->Tabs().PageCount() - 2) << what;
        EXPECT_TRUE(w->Frame()->EditUrl->hasFocus()) << what;
    }
    w->Frame()->EditUrl->setText("http://typed.test/");
    QTest::keyClick(w->Frame()->EditUrl, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(static_cast<TScriptedEngine*>(w->Tabs().CurrentTab()->Shown())->Url(),
              "http://typed.test/");
}

TEST_F(TFormMainTest, AfterACrashTheLastSessionIsOfferedAndKeptUntilTheUserAnswers) {
    {
        auto w = Start();
        ASSERT_TRUE(Settled(*w));
        w->close();
    }
    // The shipped start-up mode opens the home page and offers nothing; a crash offers anyway.
    for (const bool crashed : {false, true}) {
        {
            TDb db;
            ASSERT_TRUE(db.Open(DatabasePath()));
            TPageLog(db).ReplaceUrls({{"http://one.test/"}, {"http://two.test/"}});
        }
        TShellContext context = Context(&engines);
        context.lastRunCrashed = crashed;
        auto w = Window(std::move(context));
        w->show();
        ASSERT_TRUE(WaitUntil([&] { return w->ServiceConfigApplied(); }));
        EXPECT_EQ(w->PanelConfirm()->isVisible(), crashed);
        if (!crashed) continue;
        // The offer covers the top of the page, not the favorites bar.
        const QWidget* bar = w->Frame()->bsSkinPanelFav;
        ASSERT_TRUE(bar->isVisible());
        EXPECT_GE(w->PanelConfirm()->geometry().top(),
                  bar->mapTo(w.get(), QPoint(0, bar->height())).y());
        // Browsing before the answer does not write over the session on offer.
        w->OpenInNewTab("http://new.test/", 0);
        QTest::qWait(1500);
        EXPECT_EQ(Rows("SELECT url FROM wb_page_log ORDER BY id"),
                  (std::vector<std::string>{"http://one.test/", "http://two.test/"}));
        w->AnswerSessionOffer(false);
        EXPECT_TRUE(WaitUntil([&] {
            return Rows("SELECT url FROM wb_page_log") ==
                   std::vector<std::string>{"http://new.test/"};
        }));
    }
}

TEST_F(TFormMainTest, TabsOpenAtTheCloseAreReopenedByCtrlShiftTAfterTheNextStart) {
    {
        auto w = Start();
        w->OpenInNewTab("http://kept.test/", 0);
        ASSERT_TRUE(Settled(*w));
        w->close();
    }
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->ClosedTabs()->Reopen();
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(Shown(*w)->Url(), "http://kept.test/");
}

TEST_F(TFormMainTest, AtExitTheHistoryGoesOnlyWhenTheBoxSaysSo) {
    // A new profile keeps its history; ticked, the next exit clears it without the user
    // clearing anything in that run; the session just saved stays for the next start.
    for (const bool ticked : {false, true}) {
        {
            auto w = Start();
            ASSERT_TRUE(Settled(*w));
            ASSERT_TRUE(
                w->Services().Config()->SetValue(TConfig::kClearOnExit, TConfig::BoolText(ticked)));
            w->Services().Config()->Load();
            w->OpenInNewTab("http://visited.test/", 0);
            ASSERT_TRUE(Settled(*w));
            w->Services().History()->Add({"", "去过的页", "http://visited.test/", 0, false});
            w->close();
        }
        EXPECT_EQ(
            Rows("SELECT site_url FROM wb_history WHERE site_url = 'http://visited.test/'").empty(),
            ticked)
            << (ticked ? "ticked" : "unticked");
        EXPECT_FALSE(Rows("SELECT url FROM wb_page_log").empty());
    }
}

TEST_F(TFormMainTest, AServiceThatNeverAnswersDelaysNeitherTheFirstPageNorTheRestore) {
    // A service address that takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    serviceUrl = "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/";
    {
        TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile").Prepare();
        TDb db;
        ASSERT_TRUE(db.Open(DatabasePath()));
        TPageLog(db).ReplaceUrls({{"http://one.test/"}, {"http://two.test/"}});
    }
    for (const bool restore : {false, true}) {
        TShellContext context = Context(&engines);
        context.restoreSession = restore;
        auto w = Window(std::move(context));
        w->show();
        ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() >= 3 && Settled(*w); }, 3000));
        EXPECT_FALSE(w->ServiceConfigApplied());
        if (!restore) {
            EXPECT_EQ(Shown(*w)->Url(),
                      w->Services().Answers().startPageUrl);  // the browser's own start page
        } else {
            EXPECT_EQ(Shown(*w)->Url(), "http://one.test/");
            EXPECT_EQ(w->Tabs().PageCount(), 4);
        }
    }
}

TEST_F(TFormMainTest, TheFirstWindowClosedBeforeTheServiceAnswersIsToldNothingMore) {
    // Refused each time, with pauses between the tries: the answer comes after the close.
    TShellContext context = Context(&engines);
    context.settings.Set("ServiceRetryPauseMs", "150");
    auto first = Window(std::move(context));
    first->show();
    ASSERT_TRUE(WaitUntil([&] { return first->StartupDone(); }));
    auto second = std::make_unique<TFormMain>(first->Services(),
                                              std::vector<std::string>{"http://two.test/"});
    second->show();
    ASSERT_TRUE(WaitUntil([&] { return second->StartupDone() && Settled(*second); }));
    first.reset();
    // Three tries and their pauses: the worker is done by now, and the window that stays works.
    QTest::qWait(900);
    second->NavigateCurrent("http://three.test/");
    EXPECT_TRUE(WaitUntil([&] { return Shown(*second)->Url() == "http://three.test/"; }))
        << Shown(*second)->Url();
}

TEST_F(TFormMainTest, ThreeSavedAddressesOpenAtStartWhenChosenAndOnlyTheShownOneLoads) {
    {
        TTempDir unused;
        auto w = Start();
        ASSERT_TRUE(Settled(*w));
        w->close();
    }
    {
        TDb db;
        ASSERT_TRUE(db.Open(DatabasePath()));
        TPageLog(db).ReplaceUrls(
            {{"http://one.test/"}, {"http://two.test/?q='x'"}, {"http://three.test/"}});
        // "上次退出时未关闭的页面".
        db.Execute("UPDATE wb_config SET cfg_value = '0' WHERE cfg_key = 2");
        THistory(db).Add({"", "第三页", "http://three.test/", 0, false});
    }
    auto w = Start();
    EXPECT_FALSE(w->PanelConfirm()->isVisible());
    ASSERT_TRUE(Settled(*w));
    const int views = engines.chromiumViews;
    ASSERT_EQ(w->Tabs().PageCount(), 5);  // the three addresses, no start page before them
    // Only the shown tab loads; the others wait, with their address, until first shown.
    EXPECT_EQ(engines.chromiumViews, views);
    ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == "http://one.test/"; }));
    EXPECT_EQ(w->Tabs().TabById(w->Tabs().Page(2)->Tag)->PendingUrl, "http://two.test/?q='x'");
    EXPECT_EQ(w->Tabs().TabById(w->Tabs().Page(3)->Tag)->PendingUrl, "http://three.test/");
    EXPECT_EQ(w->Tabs().PageCaption(3), QStringLiteral("第三页"));  // its title from the history
    EXPECT_EQ(w->Tabs().PageCaption(2).toStdString(), "http://two.test/?q='x'");
    w->Tabs().ActivatePage(2);
    EXPECT_EQ(engines.chromiumViews, views + 1);
    ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == "http://two.test/?q='x'"; }));
    // A tab never shown closes like any other: its address is kept as closed, and the session
    // saved at exit keeps the ones still open.
    w->Tabs().PostCloseTab(3);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 4; }));
    EXPECT_EQ(w->Services().History()->GetClosed().at(0).SiteUrl, "http://three.test/");
    w->close();
    EXPECT_EQ(Rows("SELECT url FROM wb_page_log ORDER BY id"),
              (std::vector<std::string>{"http://one.test/", "http://two.test/?q='x'"}));
}

TEST_F(TFormMainTest, CommandLineAddressMakesNoOffer) {
    {
        TDb db;
        TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile").Prepare();
        ASSERT_TRUE(db.Open(DatabasePath()));
        TPageLog(db).ReplaceUrls({{"http://saved.test/"}});
        db.Execute("UPDATE wb_config SET cfg_value = '0' WHERE cfg_key = 2");
    }
    auto w = Start({"http://from-command-line.test/"});
    ASSERT_TRUE(WaitUntil([&] { return w->ServiceConfigApplied(); }));
    ASSERT_TRUE(Settled(*w));
    EXPECT_FALSE(w->PanelConfirm()->isVisible());
    EXPECT_EQ(w->Tabs().PageCount(), 3);  // the command line's tab only: no start page on top
    EXPECT_EQ(Shown(*w)->Url(), "http://from-command-line.test/");
}

TEST_F(TFormMainTest, EnterNavigatesCtrlEnterOpensANewTabAndEscRestores) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    QLineEdit* edit = w->Frame()->EditUrl;
    edit->setText(QStringLiteral("  http://typed.test/  "));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == "http://typed.test/"; }));
    EXPECT_EQ(w->Tabs().PageCount(), 3);
    // A path of this machine is that file, not words to search for.
    profileDir.WriteFile("本地 页.html", "<title>本地</title>");
    edit->setText(QString::fromStdString(profileDir.Path() + "本地 页.html"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return StartsWith(Shown(*w)->Url(), "file:///"); }))
        << Shown(*w)->Url();
    EXPECT_NE(Shown(*w)->Url().find("%20%E9%A1%B5.html"), std::string::npos);
    edit->setText(QStringLiteral("http://new-tab.test/"));
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().PageCount(), 4);
    EXPECT_EQ(Shown(*w)->Url(), "http://new-tab.test/");
    edit->setText(QStringLiteral("half typed"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("http://new-tab.test/"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    // Suggestions come from the history as the user types.
    edit->setText(QStringLiteral("type"));
    QTest::keyClick(edit, Qt::Key_D);  // "typed"
    ASSERT_TRUE(w->HistoryList()->isVisible());
    ASSERT_GE(w->HistoryList()->count(), 1);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), w->HistoryList()->item(0)->text());
}

TEST_F(TFormMainTest, TabStripMouseClosesAndReorders) {
    auto w = Start();
    w->OpenInNewTab("http://two.test/", 0);
    w->OpenInNewTab("http://three.test/", 0);
    ASSERT_TRUE(Settled(*w));
    TTabStrip* strip = w->Frame()->PageControl1Tabs;
    const auto urlOf = [&](int page) {
        return w->Tabs().TabById(w->Tabs().Page(page)->Tag)->Shown()->Url();
    };

    // Dragging the active tab onto the first visible tab makes it the first tab.
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, strip->TabRect(3).center());
    QMouseEvent move(QEvent::MouseMove, strip->TabRect(1).center(), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    // While dragged, the tab is drawn under the pointer, over the inactive tab there.
    const QImage dragged = strip->grab().toImage();
    const QPoint under(strip->TabRect(1).center().x(), strip->TabRect(1).top() + 6);
    EXPECT_GT(qGray(dragged.pixel(under)), 235) << qGray(dragged.pixel(under));
    SaveShot(dragged, QStringLiteral("tab_dragged.png"));
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, strip->TabRect(1).center());
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 1);
    EXPECT_EQ(urlOf(1), "http://three.test/");
    EXPECT_EQ(urlOf(2), Home(*w));

    // A middle click closes the tab under the cursor and leaves the active one open.
    QTest::qWait(350);
    QTest::mouseClick(strip, Qt::MiddleButton, Qt::NoModifier, strip->TabRect(2).center());
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 4; }));
    EXPECT_EQ(urlOf(1), "http://three.test/");
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 1);

    // The close button of the active tab closes it.
    QTest::qWait(350);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->CloseRect(1).center());
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 3; }));
    EXPECT_EQ(urlOf(1), "http://two.test/");

    // Forty tabs: narrow, with icons only; a click where the active tab's button would be
    // makes a tab active and does not close it.
    for (int i = 0; i < 39; ++i) w->OpenInNewTab("http://many.test/" + std::to_string(i), 0);
    ASSERT_TRUE(Settled(*w));
    ASSERT_LT(strip->TabRect(1).width(), TabStripLogic::kNarrowTabWidth);
    EXPECT_TRUE(strip->CloseRect(5).isNull());
    const QPoint middle = strip->TabRect(5).center();
    QTest::qWait(350);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 5);
    EXPECT_EQ(w->Tabs().PageCount(), 42);
    EXPECT_TRUE(strip->CloseRect(5).contains(middle));
    SaveShot(w->grab().toImage(), QStringLiteral("forty_tabs.png"));
}

TEST_F(TFormMainTest, IdentityBadgesFollowTheServiceLists) {
    TReferenceService service;
    service.Start();
    serviceUrl = service.BaseUrl();
    auto w = Start();
    ASSERT_TRUE(WaitUntil([&] { return w->ServiceConfigApplied(); }));
    TFrameBrowser1* f = w->Frame();
    w->OpenInNewTab("http://shop.safe.example.com/item?id=1", 0);
    ASSERT_TRUE(Settled(*w));
    EXPECT_TRUE(f->bsSkinPanelSafe->isVisible());
    EXPECT_TRUE(f->ImageSafe->isVisible());
    EXPECT_FALSE(f->bsSkinPanelDangerWebsite->isVisible());
    EXPECT_EQ(f->LabelSafeName->text(), QStringLiteral("安全示例公司"));
    // The badge is as wide as its name: nothing of it is cut.
    QApplication::processEvents();
    EXPECT_GE(f->LabelSafeName->width(), f->LabelSafeName->sizeHint().width());
    w->OpenInNewTab("http://www.danger.example.net/", 0);
    ASSERT_TRUE(Settled(*w));
    EXPECT_TRUE(f->bsSkinPanelDangerWebsite->isVisible());
    EXPECT_FALSE(f->bsSkinPanelSafe->isVisible());
    w->OpenInNewTab("about:blank", 0);
    ASSERT_TRUE(Settled(*w));
    EXPECT_FALSE(f->bsSkinPanelDangerWebsite->isVisible());
    EXPECT_FALSE(f->bsSkinPanelSafe->isVisible());
    // The service's configuration reached the window: link, promoted word, forced IE site.
    EXPECT_EQ(f->LabelAd->toolTip().toStdString(), service.BaseUrl() + "sale");
    EXPECT_EQ(f->EditSearch->text(), QStringLiteral("示例热词"));
    w->OpenInNewTab("http://ie-only.example.org/", 0);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
}

TEST_F(TFormMainTest, HomeReusesABlankTabAndOtherwiseOpensANewOne) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->OpenInNewTab("", 0);
    ASSERT_TRUE(Settled(*w));
    ASSERT_EQ(w->Tabs().PageCount(), 4);
    w->GoHome();
    ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == Home(*w); }));
    EXPECT_EQ(w->Tabs().PageCount(), 4);
    w->GoHome();
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().PageCount(), 5);

    // Alt+Home: the user's home page in a new tab, and the start page while there is none.
    for (const char* home : {"", "http://home.test/"}) {
        w->Services().Config()->HomePage = home;
        QTest::keyClick(w.get(), Qt::Key_Home, Qt::AltModifier);
        ASSERT_TRUE(Settled(*w));
        EXPECT_EQ(Shown(*w)->Url(), *home ? std::string(home) : Home(*w));
    }
}
