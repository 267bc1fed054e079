// The real main window with both real engines, against pages served on 127.0.0.1. Runs under
// a (virtual) X display.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <set>

#include "E2eFixture.h"
#include "ProcessTree.h"
#include "engines/embed/TForeignView.h"
#include "shell/TDrawingMode.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TTabSheet.h"
#include "store/TDb.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"
#include "store/TPageLog.h"
#include "support/TReferenceService.h"
#include "support/TTestCertificate.h"

// The address given at start is opened in the first tab, which is page index 1 (the session test
// counts 12 pages for ten tabs).
TEST_F(ShellE2eTest, ChromiumShowsTitlesRedirectsAndRecordsHistory) {
    auto w = Start({base + "/a"});
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), base + "/a");
    EXPECT_EQ(w->Tabs().PageCaption(1), QStringLiteral("页面甲"));
    // History is written asynchronously, so it is polled before its first entry is read.
    ASSERT_TRUE(WaitUntil([&] { return !w->Services().History()->Search("/a").empty(); }));
    EXPECT_EQ(w->Services().History()->Search("/a")[0].SiteName, "页面甲");

    w->NavigateCurrent(base + "/redir");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    // The address bar shows where the redirect ended, not the address that was asked for.
    EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), base + "/b");
}

TEST_F(ShellE2eTest, NonAsciiTitleAndAddressWithAQuote) {
    auto w = Start();
    // An address with a non-ASCII path and a quote in its query, to check how both are carried
    // through.
    w->OpenInNewTab(base + "/路径/页?q=it's", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("中文标题：路径/页")));
    // The engine reports the quote of the query percent-encoded; that address is kept exactly.
    const std::string shown = base + "/路径/页?q=it%27s";
    EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), shown);
    ASSERT_TRUE(WaitUntil([&] { return !w->Services().History()->Search("q=it%27s").empty(); }));
    const auto found = w->Services().History()->Search("路径");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].SiteUrl, shown);
    // The address bar, the history entry and the tab's slot all hold the same encoded address.
    EXPECT_EQ(w->Tabs().Slot(w->Tabs().ActivePageIndex()).Url, shown);
}

TEST_F(ShellE2eTest, SiteStoredWithIeOpensInTheCompatibilityEngineAndLinksSwitch) {
    auto w = Start();
    // Stores the compatibility engine for the other site. The tab below asks for engine 0 but ends
    // up in the compatibility engine, so the stored choice wins over the requested one.
    w->Services().Kernels()->SetKernel(other + "/", 1);
    w->OpenInNewTab(other + "/b", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    TBrowserTab* ieTab = w->Tabs().CurrentTab();
    EXPECT_EQ(ieTab->Kernel, TBrowserTab::kIe);
    // No Chromium browser object is created for a tab that opened directly in the compatibility
    // engine.
    EXPECT_FALSE(ieTab->Browser);

    // A Chromium page that navigates to that site hands the tab to the compatibility engine.
    w->OpenInNewTab(base + "/go-to?u=" + other + "/a", 0);
    TBrowserTab* tab = w->Tabs().CurrentTab();
    ASSERT_EQ(tab->Kernel, TBrowserTab::kChromium);
    // Allows 30 seconds, because the handoff includes starting the compatibility engine.
    ASSERT_TRUE(WaitUntil([&] { return tab->Kernel == TBrowserTab::kIe; }, 30000));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), other + "/a");
    // After the handoff, the tab's Chromium browser is left on about:blank instead of the other
    // site's page.
    EXPECT_TRUE(WaitUntil([&] { return tab->Browser->Url() == "about:blank"; }));
}

TEST_F(ShellE2eTest, BackAfterAnEngineSwitchShowsThePreviousPage) {
    auto w = Start();
    w->OpenInNewTab(base + "/a", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->NavigateCurrent(base + "/b");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    TBrowserTab* tab = w->Tabs().CurrentTab();
    w->SwitchEngine();  // the user's switch, stored for the site
    // Loaded == 1 waits until the compatibility engine has finished loading, not just until the
    // switch has started.
    ASSERT_TRUE(WaitUntil([&] { return tab->Kernel == TBrowserTab::kIe && tab->Loaded == 1; }));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    TFrameBrowser1* f = w->Frame();
    ASSERT_TRUE(WaitUntil([&] { return f->bsSkinSpeedButtonBack->isEnabled(); }));
    f->bsSkinSpeedButtonBack->click();
    // The page before the switch, where it was shown.
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    // Going back crosses the switch, so the tab returns to Chromium, where /a was shown.
    EXPECT_EQ(tab->Kernel, TBrowserTab::kChromium);
    EXPECT_EQ(f->EditUrl->text().toStdString(), base + "/a");
    // Forward goes to the page after it, in the engine its site now asks for.
    ASSERT_TRUE(WaitUntil([&] { return f->bsSkinSpeedButtonForward->isEnabled(); }));
    f->bsSkinSpeedButtonForward->click();
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    EXPECT_TRUE(WaitUntil([&] { return tab->Kernel == TBrowserTab::kIe; }));
}

TEST_F(ShellE2eTest, BackAfterASwitchFromTheCompatibilityEngineShowsThePreviousPageThere) {
    auto w = Start();
    // Stores the compatibility engine for base, so both /a and /b open there even though engine 0
    // is asked for.
    w->Services().Kernels()->SetKernel(base + "/", 1);
    w->OpenInNewTab(base + "/a", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->NavigateCurrent(base + "/b");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    TBrowserTab* tab = w->Tabs().CurrentTab();
    ASSERT_EQ(tab->Kernel, TBrowserTab::kIe);
    w->SwitchEngine(false);
    ASSERT_TRUE(
        WaitUntil([&] { return tab->Kernel == TBrowserTab::kChromium && tab->Loaded == 1; }));
    TFrameBrowser1* f = w->Frame();
    ASSERT_TRUE(WaitUntil([&] { return f->bsSkinSpeedButtonBack->isEnabled(); }));
    f->bsSkinSpeedButtonBack->click();
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    // Going back returns to the compatibility engine, where /a was first shown.
    EXPECT_EQ(tab->Kernel, TBrowserTab::kIe);
}

TEST_F(ShellE2eTest, ServiceForcedDomainOpensInIeForTheRunOnly) {
    TReferenceService service;
    // The scripted config reply sets the start page (key "3") to base + "/a" and lists one domain
    // entry under other. The entry names a path other than /b, yet /b opens in the compatibility
    // engine below, so the entry covers its whole site.
    service.Script(
        "GeneralApi/GetConfig",
        {{200, TReferenceService::Reply(R"({"3":")" + base + R"(/a","domain":[{"domain":")" +
                                        other + R"(/anything"}]})")}});
    service.Start();
    // Must be set before Start so the window asks this service for its config.
    serviceUrl = service.BaseUrl();
    auto w = Start();
    // GoHome is called only after the config has been applied; otherwise it would use the start
    // page the window had before the reply.
    ASSERT_TRUE(WaitUntil([&] { return w->ServiceConfigApplied(); }));
    // The first page did not wait for the service; its start page is the next one asked for.
    w->GoHome();
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->OpenInNewTab(other + "/b", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
}

// A page's renderer that dies takes only its own page with it: the tab says so, and reloading
// brings the page back.
TEST_F(ShellE2eTest, ARendererThatDiesShowsTheCrashPageAndReloadBringsItBack) {
    auto w = Start();
    w->OpenInNewTab(base + "/a", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    int killed = 0;
    // Kills every renderer process under Chromium except the extension process. SIGKILL allows no
    // orderly shutdown, just as in a real crash.
    for (pid_t pid : ProcessTree::Descendants("chromium")) {
        const std::string line = ProcessTree::CommandLine(pid);
        if (line.find("--type=renderer") == std::string::npos ||
            line.find("--extension-process") != std::string::npos)
            continue;
        kill(pid, SIGKILL);
        ++killed;
    }
    // At least one renderer must have been killed, or the test would show nothing.
    ASSERT_GT(killed, 0);
    auto* view = dynamic_cast<TForeignView*>(w->Tabs().CurrentTab()->Shown()->Widget());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->NoticeShown(); }));
    SaveShot(w.get(), QStringLiteral("chromium_renderer_crashed.png"));
    // The reload button lives inside the crash notice of the view itself.
    view->findChild<QPushButton*>(QStringLiteral("PageReload"))->click();
    EXPECT_TRUE(WaitUntil([&] { return !view->NoticeShown(); }));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
}

// Without a graphics device OpenGL would be an emulation on the processor: the page draws
// through Chromium's software path, and the browser's process never loads it.
TEST_F(ShellE2eTest, WithoutAGraphicsDeviceThePageDrawsWithoutOpenGl) {
    if (TDrawingMode::HasGraphicsDevice()) GTEST_SKIP() << "this machine has a graphics device";
    auto w = Start({base + "/a"});
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    QWidget* view = w->Tabs().CurrentTab()->Shown()->Widget();
    // The page's dark text on white shows where the view is on the screen.
    ASSERT_TRUE(WaitUntil([&] {
        const QPoint at = view->mapToGlobal(QPoint(0, 0));
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 300, 120).toImage();
        bool dark = false;
        for (int y = 0; y < shot.height() && !dark; ++y)
            for (int x = 0; x < shot.width() && !dark; ++x) dark = qGray(shot.pixel(x, y)) < 64;
        return dark;
    }));
    // The memory map of this process lists every library loaded into it; none of the named
    // software-rendering libraries may appear there.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libGLX_mesa", "swrast_dri", "libLLVM"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    // Chromium draws in software too: it was started so.
    bool software = false;
    // Reads only the Chromium process started with --remote-debugging-pipe. If there is more than
    // one, the last one found decides the result.
    for (pid_t pid : ProcessTree::Descendants("chromium")) {
        const std::string line = ProcessTree::CommandLine(pid);
        if (line.find("--remote-debugging-pipe") != std::string::npos)
            software = line.find(TDrawingMode::kSoftwareSwitch) != std::string::npos;
    }
    EXPECT_TRUE(software);
}

TEST_F(ShellE2eTest, ScreenshotOfThreeTabs) {
    auto w = Start();
    // A fixed size, so the screenshot and its pixel sampling are the same from run to run.
    w->resize(1200, 760);
    w->OpenInNewTab(base + "/a", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    w->OpenInNewTab(other + "/b", 1);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    w->OpenInNewTab(base + "/网页", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("中文标题：网页")));
    WaitUntil([] { return false; }, 800);  // let the page paint
    const QImage shot = w->grab().toImage();
    const QString folder = QStringLiteral(SKR_TEST_OUTPUT);
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + "/shell_three_tabs.png"));
    EXPECT_GE(shot.width(), 1000);
    // Not a blank picture: the page, the tab strip and the toolbars differ in colour.
    QSet<QRgb> colours;
    // Samples every seventh pixel in both directions. At 1200 by 760 that is 172 times 109, about
    // 18,700 samples, which must contain more than 20 distinct colours.
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

TEST_F(ShellE2eTest, BothEnginesAskForChinese) {
    auto w = Start();
    w->OpenInNewTab(base + "/lang", 0);
    // The /lang page puts the language the engine asked for into its title; both engines must
    // produce the same zh-CN title.
    const bool chromium = TitleIs(*w, QStringLiteral("lang=zh-CN"));
    ASSERT_TRUE(chromium) << w->windowTitle().toStdString();
    w->OpenInNewTab(base + "/lang", 1);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("lang=zh-CN")));
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
}

// Neither engine shows a page whose certificate it cannot verify, and the engine's error page
// gets no padlock although its address starts with "https://".
TEST_F(ShellE2eTest, UntrustedCertificatesAreNotIgnoredByEitherEngine) {
    // A certificate created on the spot, which neither engine has any reason to trust.
    const TTestCertificate cert = TTestCertificate::Create(profileDir.Path());
    TTestHttpServer tls(cert.certFile, cert.keyFile);
    tls.Routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Page("机密页面"), "text/html; charset=utf-8");
    });
    tls.Start();
    auto w = Start();
    QLabel* padlock = w->Frame()->ImageUrl;
    // The earth icon is the plain, insecure state; the padlock label must still show it after each
    // failed load.
    const QImage earth = TShellImages::UrlEarth().toImage();
    w->OpenInNewTab(tls.Url("/"), 1);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("无法访问此网页")));
    EXPECT_EQ(padlock->pixmap(Qt::ReturnByValue).toImage(), earth);
    w->OpenInNewTab(tls.Url("/"), 0);
    // Waits for the load to finish, then a further second, so a page that arrives late would have
    // had time to change the title.
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().CurrentTab()->Loaded == 1; }, 30000));
    WaitUntil([] { return false; }, 1000);
    EXPECT_NE(w->windowTitle(), QStringLiteral("机密页面 - Quillmere 1.0"));
    EXPECT_EQ(w->Frame()->EditUrl->text().left(8), QStringLiteral("https://"));
    EXPECT_EQ(padlock->pixmap(Qt::ReturnByValue).toImage(), earth);
    EXPECT_TRUE(padlock->toolTip().isEmpty()) << padlock->toolTip().toStdString();
    SaveShot(w->grab(QRect(0, 0, w->width(), 140)).toImage(), "address_tls_error.png");
    // No history entry for the local server may carry the protected page's title.
    for (const auto& entry : w->Services().History()->Search("127.0.0.1"))
        EXPECT_NE(entry.SiteName, "机密页面");
}

TEST_F(ShellE2eTest, TheCaptureButtonOpensTheCaptureToolOverTheWholeScreen) {
    auto w = Start();
    QString title;
    QSize size;
    // The capture tool opens as a modal window; Escape closes it, so the click below returns.
    WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        size = window->size();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    w->Frame()->SpeedButtonScreenshot->click();
    EXPECT_EQ(title, QStringLiteral("截图"));
    EXPECT_EQ(size, QApplication::primaryScreen()->geometry().size());
}

TEST_F(ShellE2eTest, ARestoredSessionLoadsOnlyTheTabShownUntilOthersAreShown) {
    {
        // The profile is prepared before the database is opened, so the folder behind DatabasePath
        // exists.
        TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile").Prepare();
        TDb db;
        ASSERT_TRUE(db.Open(DatabasePath()));
        std::vector<TPageInfo> pages;
        for (int i = 0; i < 10; ++i) pages.push_back({base + "/session" + std::to_string(i)});
        // Stores the ten addresses as the saved session, which the window restores when it starts.
        TPageLog(db).ReplaceUrls(pages);
        db.Execute("UPDATE wb_config SET cfg_value = '0' WHERE cfg_key = 2");
    }
    // Chosen in the options: the session opens at start.
    auto w = Start();
    EXPECT_FALSE(w->PanelConfirm()->isVisible());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("中文标题：session0")));
    // Twelve pages for ten restored tabs: session i sits at page index i + 1, as the
    // ActivatePage(5) step below relies on.
    ASSERT_EQ(w->Tabs().PageCount(), 12);
    // Waits one second, so any tab that loads on its own would already show up among the requests
    // served.
    WaitUntil([] { return false; }, 1000);
    // The pages the engines asked for.
    const auto sessionPages = [&] {
        std::set<std::string> pages;
        for (const std::string& path : Served())
            if (path.rfind("/session", 0) == 0) pages.insert(path);
        return pages;
    };
    EXPECT_EQ(sessionPages(), (std::set<std::string>{"/session0"}));
    // Page 5 holds /session4; only showing it causes it to be fetched.
    w->Tabs().ActivatePage(5);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("中文标题：session4")));
    EXPECT_EQ(sessionPages(), (std::set<std::string>{"/session0", "/session4"}));
}
