// A window's tabs without the window: the tabs model over the scripted engine, a plain stack
// for its pages and the process's services over a real profile.
#include <gtest/gtest.h>

#include <QStackedWidget>

#include "TScriptedEngine.h"
#include "common/TMessageQueue.h"
#include "shell/TBrowserServices.h"
#include "shell/TTabSheet.h"
#include "shell/TTabsModel.h"
#include "shell/page/TClosedTabs.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"
#include "support/TTempDir.h"
#include "support/UiTestHelpers.h"

namespace {

// Writes down what the model announces, one line per call.
class TRecorder : public TTabsObserver {
public:
    // Records which kind of view the model built for a sheet, so a test can check the engine a
    // site opened in by looking for "view:ie" or "view:chromium".
    void ViewMade(TTabSheet&, TEngineView& view) override {
        Note(view.Kind() == TEngineView::TKind::Ie ? "view:ie" : "view:chromium");
    }
    void Activated() override { Note("activated"); }
    void AddressChanged(TBrowserTab&, const std::string& url) override { Note("address:" + url); }
    void TitleChanged(TBrowserTab&, const std::string& title) override { Note("title:" + title); }
    void LoadingChanged(TBrowserTab&, bool loaded) override { Note(loaded ? "loaded" : "loading"); }
    // Notes the tab's Kernel after the model announces an engine change; any value other than kIe
    // is written as chromium.
    void EngineChanged(TBrowserTab& tab) override {
        Note(tab.Kernel == TBrowserTab::kIe ? "engine:ie" : "engine:chromium");
    }
    void Closing(TBrowserTab&) override { Note("closing"); }
    void Closed(const std::string& title, const std::string& address) override {
        Note("closed:" + title + "|" + address);
    }
    void LastTabClosing() override { Note("last"); }
    // Session changes are counted rather than written as lines, so a test can take the count
    // before an action and compare it afterwards.
    void SessionChanged() override { ++sessionChanges; }

    // Searches every line noted so far; order and repeats are ignored, so a match only shows the
    // call happened at least once.
    bool Saw(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> lines;
    int sessionChanges = 0;

private:
    void Note(const std::string& line) { lines.push_back(line); }
};

class TabsModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        TShellContext context;
        context.profile = TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile");
        context.settings.Set("ServiceBaseUrl", "http://127.0.0.1:1/");
        context.settings.Set("ServiceRetryPauseMs", "10");
        context.engines = &engines;
        services = std::make_unique<TBrowserServices>(std::move(context));
        services->Begin(nullptr, serviceAnswers);
        services->StartPhase2();
        tabs = std::make_unique<TTabsModel>(*services, host);
        tabs->IsStartPage = [](const std::string& url) { return url == "http://start.test/"; };
        tabs->AddObserver(&recorder);
    }
    // Destroys the model before the services it was built over, the reverse of the order SetUp
    // made them in.
    void TearDown() override {
        tabs.reset();
        services.reset();
    }

    // The tab opened for the address, once its view has shown it.
    TBrowserTab* OpenShown(const std::string& url, bool activate = true) {
        // A failed expectation here does not stop the test: the tab is still returned. The wait
        // ends only once the view shown in the tab reports exactly the requested address.
        TBrowserTab* tab = tabs->Open(url, 0, activate);
        EXPECT_TRUE(tab);
        EXPECT_TRUE(WaitUntil([&] { return tab->Shown() && tab->Shown()->Url() == url; }));
        return tab;
    }
    // The cast relies on the fixture's engine factory being the scripted one, so every view in
    // these tests is a TScriptedEngine.
    static TScriptedEngine* Shown(TBrowserTab* tab) {
        return static_cast<TScriptedEngine*>(tab->Shown());
    }
    // Tabs are addressed by their sheet's index in the host stack, which also holds the parking
    // and spare pages.
    int PageOf(TBrowserTab* tab) const { return tabs->PageIndexOf(tab->Sheet); }

    TTempDir profileDir;
    TMessageQueue serviceAnswers;
    TScriptedEngineFactory engines;
    std::unique_ptr<TBrowserServices> services;
    QStackedWidget host;
    TRecorder recorder;
    std::unique_ptr<TTabsModel> tabs;
};

}  // namespace

// Storing kernel 1 for old.test makes later addresses on that site open in the compatibility
// engine. The second tab opens in the background, so the first stays current.
TEST_F(TabsModelTest, OpeningFollowsTheSitesEngineAndTheFrontTab) {
    services->Kernels()->SetKernel("http://old.test/", 1);
    TBrowserTab* first = OpenShown("http://a.test/");
    TBrowserTab* old = OpenShown("http://old.test/page", false);

    // Pages: parking, two tabs, spare.
    ASSERT_EQ(tabs->PageCount(), 4);
    EXPECT_EQ(tabs->CurrentTab(), first);
    EXPECT_EQ(first->Kernel, TBrowserTab::kChromium);
    EXPECT_EQ(old->Kernel, TBrowserTab::kIe);
    EXPECT_EQ(tabs->PageCaption(PageOf(old)), "http://old.test/page");
    EXPECT_TRUE(recorder.Saw("view:ie"));
    EXPECT_TRUE(recorder.Saw("title:http://a.test/"));
    EXPECT_TRUE(recorder.Saw("loaded"));
    // Each page shown is a visit.
    EXPECT_EQ(services->History()->TitleOf("http://old.test/page"), "http://old.test/page");

    // Bringing the background tab's page forward makes it current. TabShowing then returns the tab
    // only when its sheet, its view and the address all match.
    tabs->ActivatePage(PageOf(old));
    EXPECT_EQ(tabs->CurrentTab(), old);
    EXPECT_EQ(tabs->RecordOfView(old->Shown()), old);
    EXPECT_EQ(tabs->TabShowing(old->Sheet, old->Shown(), "http://old.test/page"), old);
    EXPECT_EQ(tabs->TabShowing(old->Sheet, old->Shown(), "http://elsewhere.test/"), nullptr);

    // Without the compatibility engine such a site opens in Chromium.
    engines.ieAvailable = false;
    // With no compatibility engine available, the stored choice for old.test is passed over rather
    // than failing the open.
    EXPECT_EQ(OpenShown("http://old.test/other")->Kernel, TBrowserTab::kChromium);
}

// TToClosed passes the model's Closed announcements on to the closed-tabs list, so Reopen has B's
// address to open again.
TEST_F(TabsModelTest, ClosingGoesInStepsAndTheClosedTabComesBack) {
    TClosedTabs closed([this] { return services->History(); },
                       [this](const std::string& url) { tabs->Open(url, 0, true); });
    struct TToClosed : TTabsObserver {
        explicit TToClosed(TClosedTabs& c) : closed(c) {}
        void Closed(const std::string& title, const std::string& address) override {
            closed.Closed(title, address);
        }
        TClosedTabs& closed;
    } toClosed(closed);
    tabs->AddObserver(&toClosed);
    engines.titles["http://b.test/"] = "B";
    TBrowserTab* a = OpenShown("http://a.test/");
    TBrowserTab* b = OpenShown("http://b.test/");
    ASSERT_EQ(tabs->CurrentTab(), b);

    // Closing runs in steps and finishes later, so the test waits for the "closed" line; the page
    // count then falls from 4 to 3.
    tabs->RequestCloseTab(PageOf(b));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Saw("closed:B|http://b.test/"); }));
    EXPECT_TRUE(recorder.Saw("closing"));
    EXPECT_EQ(tabs->PageCount(), 3);
    // The last visible tab went: its left neighbour comes to front.
    EXPECT_EQ(tabs->CurrentTab(), a);

    // Reopen opens B's address again through the callback, adding a page back, 3 to 4.
    closed.Reopen();
    ASSERT_TRUE(WaitUntil([&] { return tabs->CurrentTab()->Shown()->Url() == "http://b.test/"; }));
    EXPECT_EQ(tabs->PageCount(), 4);

    // The only tab left is the window's end: it stays for the session.
    tabs->CloseTabStep1(PageOf(tabs->CurrentTab()));
    ASSERT_TRUE(WaitUntil([&] { return tabs->PageCount() == 3; }));
    // Page 1 is the first tab page after the parking page. With only one tab left, closing it
    // announces "last" and the page stays, so the count remains 3.
    tabs->CloseTabStep1(1);
    EXPECT_TRUE(recorder.Saw("last"));
    EXPECT_EQ(tabs->PageCount(), 3);
}

// Passing true stores the switch for the whole site: another address on a.test then gives kernel
// 1. The factory records the view the tab was carried from.
TEST_F(TabsModelTest, TheUsersSwitchIsStoredForTheSiteALinksIsNot) {
    TBrowserTab* tab = OpenShown("http://a.test/x");
    ASSERT_TRUE(tabs->SwitchEngineOf(tab, "http://a.test/x", true));
    EXPECT_EQ(tab->Kernel, TBrowserTab::kIe);
    EXPECT_TRUE(recorder.Saw("engine:ie"));
    EXPECT_EQ(tabs->EngineFor("http://a.test/other"), 1);
    ASSERT_EQ(engines.carried.size(), 1u);
    EXPECT_EQ(engines.carried[0], "chromium:http://a.test/x");
    // The view left marks where the tab went across.
    ASSERT_TRUE(WaitUntil([&] { return tab->Browser->Url() == "about:blank"; }));

    // Back in Chromium, a link into a site kept for the compatibility engine takes the tab
    // there without storing anything for the site it left.
    services->Kernels()->SetKernel("http://old.test/", 1);
    // Passing false moves this tab to b.test in Chromium without storing anything, so EngineFor
    // for b.test stays 0.
    ASSERT_TRUE(tabs->SwitchEngineOf(tab, "http://b.test/", false));
    ASSERT_TRUE(WaitUntil([&] { return tab->Shown()->Url() == "http://b.test/"; }));
    // Following a link into old.test, whose stored kernel is 1, moves the tab to the compatibility
    // engine without any switch by the user.
    Shown(tab)->Navigate("http://old.test/form");
    ASSERT_TRUE(WaitUntil([&] { return tab->Kernel == TBrowserTab::kIe; }));
    ASSERT_TRUE(WaitUntil([&] { return tab->Shown()->Url() == "http://old.test/form"; }));
    EXPECT_EQ(tabs->EngineFor("http://b.test/"), 0);
    EXPECT_EQ(tabs->Slot(PageOf(tab)).Url, "http://old.test/form");

    // Without the compatibility engine the tab stays where it is.
    TBrowserTab* other = OpenShown("http://c.test/");
    // SwitchEngineOf returns false when the compatibility engine is missing, and the site's stored
    // kernel stays 0.
    engines.ieAvailable = false;
    EXPECT_FALSE(tabs->SwitchEngineOf(other, "http://c.test/", true));
    EXPECT_EQ(other->Kernel, TBrowserTab::kChromium);
    EXPECT_EQ(tabs->EngineFor("http://c.test/"), 0);
}

TEST_F(TabsModelTest, ASleepingTabKeepsItsPlaceAndWakesWhereItWas) {
    TBrowserTab* background = OpenShown("http://a.test/1");
    Shown(background)->Navigate("http://a.test/2");
    ASSERT_TRUE(WaitUntil([&] { return background->Shown()->Url() == "http://a.test/2"; }));
    TBrowserTab* front = OpenShown("http://b.test/");

    // The front tab never sleeps.
    tabs->SleepTab(front, TPageState());
    // Sleeping the current tab is ignored, so its view stays.
    EXPECT_TRUE(front->Shown());

    TPageState state;
    state.scrollY = 480;
    // The saved scroll position of 480 is handed back to the new view when the tab wakes.
    tabs->SleepTab(background, state);
    EXPECT_FALSE(background->Shown());
    // A sleeping tab has no view, yet it still reports its last address and keeps its place in the
    // session.
    EXPECT_EQ(tabs->AddressOf(background), "http://a.test/2");
    EXPECT_EQ(tabs->SessionTabs(), (std::vector<std::string>{"http://a.test/2", "http://b.test/"}));

    tabs->ActivatePage(PageOf(background));
    ASSERT_TRUE(background->Shown());
    ASSERT_TRUE(WaitUntil([&] { return background->Shown()->Url() == "http://a.test/2"; }));
    EXPECT_EQ(Shown(background)->restoredScrollY, 480);
    // CanGoBack shows that the earlier visit to /1 came back with the tab.
    EXPECT_TRUE(background->Shown()->CanGoBack());
}

TEST_F(TabsModelTest, TheSessionKeepsTheTabsOfTheWebInTheirOrder) {
    OpenShown("http://a.test/");
    OpenShown("about:blank");
    OpenShown("http://start.test/");
    // The waiting tab gets no view until it is shown, but its address still counts for the
    // session.
    TBrowserTab* waiting = tabs->AddWaitingTab("http://w.test/");
    TBrowserTab* c = OpenShown("http://c.test/");
    const int changes = recorder.sessionChanges;

    // A tab that waits to be shown is kept, blank tabs and start pages are not.
    EXPECT_FALSE(waiting->Shown());
    EXPECT_EQ(tabs->SessionTabs(),
              (std::vector<std::string>{"http://a.test/", "http://w.test/", "http://c.test/"}));

    tabs->ActivatePage(PageOf(c));
    // Pages were parking, a, blank, start, w, c. Moving c to page 1 gives c, a, blank, start, w,
    // so the session reads c, a, w.
    tabs->MoveActivePage(1);
    EXPECT_EQ(tabs->ActivePageIndex(), 1);
    EXPECT_EQ(tabs->SessionTabs(),
              (std::vector<std::string>{"http://c.test/", "http://a.test/", "http://w.test/"}));
    EXPECT_GT(recorder.sessionChanges, changes);

    // A tab of the browser's own keeps its slot out of the session.
    TTabSlot options;
    // A slot marked IsOptions is found and becomes the active page, but SessionTabs still lists
    // the same three addresses.
    options.IsOptions = 1;
    options.Url = "about:config";
    tabs->AddWidgetTab(QStringLiteral("选项设置"), new QWidget, options);
    EXPECT_EQ(tabs->FindPage([](const TTabSlot& slot) { return slot.IsOptions; }),
              tabs->ActivePageIndex());
    EXPECT_EQ(tabs->SessionTabs().size(), 3u);
}
