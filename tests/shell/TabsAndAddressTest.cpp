// The tab strip's mouse, the address field and the per-site engine choice, over the scripted
// engine.
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>

#include "ScriptedShellFixture.h"
#include "common/ui/TQtMessageTarget.h"
#include "service/ServiceLinks.h"
#include "service/TStartupConfig.h"
#include "shell/TAddressSuggestions.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TTabSleeper.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/chrome/TSkins.h"
#include "shell/page/TZoom.h"
#include "shell/page/ZoomSteps.h"
#include "store/TConfig.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"
#include "tools/TSearchEngines.h"

namespace {

class TabsAndAddressTest : public TFormMainTest {
protected:
    std::string UrlOf(TFormMain& w, int page) {
        return w.Tabs().TabById(w.Tabs().Page(page)->Tag)->Shown()->Url();
    }
    // Replaces the field's text as typing does (what the keyboard cannot spell, inserted).
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }
};

}  // namespace

TEST_F(TabsAndAddressTest, PressesOnTheStripCloseOnlyWhatTheyMeant) {
    auto w = Start();
    w->NavigateCurrent("http://one.test/");
    w->OpenInNewTab("http://two.test/", 0);
    w->OpenInNewTab("http://three.test/", 0);
    ASSERT_TRUE(Settled(*w));
    TTabStrip* strip = w->Frame()->PageControl1Tabs;
    ASSERT_EQ(w->Tabs().ActivePageIndex(), 3);

    // The close button of a tab that is not active closes that tab.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->CloseRect(1).center());
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 4; }));
    EXPECT_EQ(UrlOf(*w, 1), "http://two.test/");
    EXPECT_EQ(UrlOf(*w, 2), "http://three.test/");

    // Two quick presses on the empty part of the strip close nothing.
    QTest::qWait(350);
    const QPoint empty(strip->width() - 5, strip->height() / 2);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, empty);
    // Nor do two quick single clicks on two different tabs: the second one is active.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->TabRect(1).center());
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->TabRect(2).center());
    QTest::qWait(400);
    EXPECT_EQ(w->Tabs().PageCount(), 4);
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 2);

    // A double click on a tab closes it.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->TabRect(1).center());
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->TabRect(1).center());
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 3; }));
    EXPECT_EQ(UrlOf(*w, 1), "http://three.test/");
}

TEST_F(TabsAndAddressTest, ServiceMessagesAfterClosingAreDropped) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->close();
    // The talk with the service may still deliver while the window goes.
    TQtMessageTarget target(w.get());
    TStartupResult result;
    result.outcome = TStartupResult::TOutcome::Online;
    result.engineDomains = nlohmann::json::array({{{"domain", "late.test"}}});
    target.PostWith(WM_SERVICE_RESULT, std::move(result));
    target.PostWith(WM_SERVICE_CONFIG, std::string(R"({"3":"http://late.test/"})"));
    target.Post(WM_OPEN_IN_NEW_TAB);
    QTest::qWait(100);
    EXPECT_EQ(w->Tabs().PageCount(), 3);
}

TEST(TAddressSuggestions, TheTypedTextIsMarkedWhereverItStandsAndNothingElseIsMarkup) {
    const struct {
        const char* text;
        const char* typed;
        const char* html;
    } cases[] = {
        {"Alpha", "al", "<b>Al</b>pha"},
        {"abab", "ab", "<b>ab</b><b>ab</b>"},
        {"今日新闻", "新闻", "今日<b>新闻</b>"},
        {"a<b>&", "<", "a<b>&lt;</b>b&gt;&amp;"},
        {"x", "", "x"},
        {"x", "y", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            TAddressSuggestions::Marked(QString::fromUtf8(c.text), QString::fromUtf8(c.typed)),
            QString::fromUtf8(c.html))
            << c.text;
}

TEST_F(TabsAndAddressTest, SuggestionsFollowEveryEditMatchTitlesAndHideOnAPressElsewhere) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->Services().History()->Add({"", "Alpha", "http://abc.test/", 0, false});
    w->Services().History()->Add({"", "Beta", "http://abd.test/", 0, false});
    w->Services().History()->Add({"", "今日新闻", "http://news.test/", 0, false});
    QLineEdit* edit = w->Frame()->EditUrl;
    QListWidget* list = w->HistoryList();

    Type(edit, QStringLiteral("abc"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 1);
    QTest::keyClick(edit, Qt::Key_Backspace);  // "ab"
    EXPECT_EQ(list->count(), 2);
    // Capitals typed with Shift refresh them too.
    QTest::keyClick(edit, Qt::Key_D, Qt::ShiftModifier);  // "abD"
    EXPECT_EQ(list->count(), 1);

    // Text composed by an input method, matched against page titles.
    edit->selectAll();
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("新闻"));
    QApplication::sendEvent(edit, &composed);
    ASSERT_EQ(edit->text(), QStringLiteral("新闻"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("http://news.test/"));
    EXPECT_EQ(list->item(0)->toolTip(), QStringLiteral("今日新闻"));
    Type(edit, QStringLiteral("ab"));
    SaveShot(w.get(), QStringLiteral("address_suggestions.png"));
    // Text that matches nothing shows no list at all.
    Type(edit, QStringLiteral("zzzz"));
    EXPECT_FALSE(list->isVisible());
    Type(edit, QStringLiteral("新闻"));

    // A left press into the page hides the list.
    QTest::mousePress(w->Tabs().CurrentTab()->Shown()->Widget(), Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    // So does one on any other control; a press inside the list does not.
    Type(edit, QStringLiteral("ab"));
    ASSERT_TRUE(list->isVisible());
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(list->isVisible());
    QTest::mousePress(w->Frame()->EditSearch, Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(TabsAndAddressTest, TypedWordsSearchWithTheSearchBoxEngineAndAddressesLoadAsTyped) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    QLineEdit* edit = w->Frame()->EditUrl;
    const TSearchEngines engines(Context(nullptr).settings);
    // What the rule for addresses refuses (a script, data) is searched for too, never run.
    for (const char* words :
         {"hello world", "天气 北京", "javascript:alert(1)", "data:text/html,x"}) {
        Type(edit, QString::fromUtf8(words));
        QTest::keyClick(edit, Qt::Key_Return);
        const std::string expected = engines.ResultUrl(TSearchEngines::kDefaultEngine, words);
        ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == expected; })) << expected;
    }
    Type(edit, QStringLiteral("example.test/page"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == "example.test/page"; }));
    EXPECT_EQ(w->Tabs().PageCount(), 3);
}

// The padlock is the engine's word that it verified the page's certificate, not the address's
// "https://".
TEST_F(TabsAndAddressTest, ThePadlockFollowsWhatTheEngineVerified) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    const QImage lock = TShellImages::UrlLock().toImage();
    for (bool verified : {false, true}) {
        Shown(*w)->certificateVerified = verified;
        const std::string page = verified ? "https://good.test/" : "https://refused.test/";
        w->NavigateCurrent(page);
        ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == page; }));
        QApplication::processEvents();
        EXPECT_EQ(w->Frame()->ImageUrl->pixmap(Qt::ReturnByValue).toImage() == lock, verified)
            << page;
    }
}

TEST_F(TabsAndAddressTest, EnterActsOnThePressWithTheModifiersHeldThen) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    QLineEdit* edit = w->Frame()->EditUrl;
    Type(edit, QStringLiteral("http://new-tab.test/"));
    // Ctrl goes up before Enter does: the press decided already.
    QTest::keyPress(edit, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyRelease(edit, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(edit, Qt::Key_Return);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().PageCount(), 4);
    EXPECT_EQ(Shown(*w)->Url(), "http://new-tab.test/");
}

TEST_F(TabsAndAddressTest, BackAndForwardFollowTheCurrentTab) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    TFrameBrowser1* f = w->Frame();
    EXPECT_FALSE(f->bsSkinSpeedButtonBack->isEnabled());
    EXPECT_FALSE(f->bsSkinSpeedButtonForward->isEnabled());
    w->NavigateCurrent("http://second.test/");
    ASSERT_TRUE(WaitUntil([&] { return f->bsSkinSpeedButtonBack->isEnabled(); }));
    EXPECT_FALSE(f->bsSkinSpeedButtonForward->isEnabled());
    f->bsSkinSpeedButtonBack->click();
    ASSERT_TRUE(WaitUntil([&] { return f->bsSkinSpeedButtonForward->isEnabled(); }));
    EXPECT_FALSE(f->bsSkinSpeedButtonBack->isEnabled());
    // Another tab has its own history; coming back shows this one's again.
    w->OpenInNewTab("http://other.test/", 0);
    ASSERT_TRUE(Settled(*w));
    EXPECT_FALSE(f->bsSkinSpeedButtonBack->isEnabled());
    EXPECT_FALSE(f->bsSkinSpeedButtonForward->isEnabled());
    w->Tabs().ActivatePage(1);
    EXPECT_TRUE(f->bsSkinSpeedButtonForward->isEnabled());
}

TEST_F(TabsAndAddressTest, ATabKeepsOneBackAndForwardListAcrossEngines) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    TFrameBrowser1* f = w->Frame();
    w->OpenInNewTab("http://one.test/", 0);
    ASSERT_TRUE(Settled(*w));
    TBrowserTab* tab = w->Tabs().CurrentTab();
    const auto shows = [&](TBrowserTab::TKernel kernel, const std::string& url) {
        return WaitUntil([&] { return tab->Kernel == kernel && Shown(*w)->Url() == url; });
    };
    const auto back = [&] { f->bsSkinSpeedButtonBack->click(); };
    const auto forward = [&] { f->bsSkinSpeedButtonForward->click(); };
    w->NavigateCurrent("http://two.test/");
    ASSERT_TRUE(shows(TBrowserTab::kChromium, "http://two.test/"));
    // The user's switch: the same page in the other engine; Back is the page before it.
    w->SwitchEngine(false);
    ASSERT_TRUE(shows(TBrowserTab::kIe, "http://two.test/"));
    EXPECT_TRUE(f->bsSkinSpeedButtonBack->isEnabled());
    static_cast<TScriptedEngine*>(Shown(*w))->Navigate("http://three.test/");
    ASSERT_TRUE(shows(TBrowserTab::kIe, "http://three.test/"));
    back();
    ASSERT_TRUE(shows(TBrowserTab::kIe, "http://two.test/"));
    back();
    ASSERT_TRUE(shows(TBrowserTab::kChromium, "http://one.test/"));
    EXPECT_FALSE(f->bsSkinSpeedButtonBack->isEnabled());
    // Forward retraces the same steps, across the engines again.
    ASSERT_TRUE(WaitUntil([&] { return f->bsSkinSpeedButtonForward->isEnabled(); }));
    forward();
    ASSERT_TRUE(shows(TBrowserTab::kChromium, "http://two.test/"));
    forward();
    ASSERT_TRUE(shows(TBrowserTab::kIe, "http://two.test/"));
    forward();
    ASSERT_TRUE(shows(TBrowserTab::kIe, "http://three.test/"));
    EXPECT_FALSE(f->bsSkinSpeedButtonForward->isEnabled());

    // A typed address of the other engine's site: Back is the page the tab was on.
    w->Services().Kernels()->SetKernel("http://modern.test/", 0);
    w->NavigateCurrent("http://modern.test/");
    ASSERT_TRUE(shows(TBrowserTab::kChromium, "http://modern.test/"));
    back();
    ASSERT_TRUE(shows(TBrowserTab::kIe, "http://three.test/"));
    // A new page there leaves nothing ahead.
    static_cast<TScriptedEngine*>(Shown(*w))->Navigate("http://four.test/");
    ASSERT_TRUE(shows(TBrowserTab::kIe, "http://four.test/"));
    EXPECT_FALSE(f->bsSkinSpeedButtonForward->isEnabled());
    // Every crossing carried the cookies of the site the tab went to.
    EXPECT_EQ(engines.carried.back(), "chromium:http://three.test/");
}

TEST_F(TabsAndAddressTest, ANewBlankTabPutsTheCursorInTheAddressField) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->activateWindow();
    w->NavigateCurrent("http://page.test/");
    ASSERT_TRUE(Settled(*w));
    w->Frame()->bsSkinSpeedButtonNewTab->click();
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(QApplication::focusWidget(), w->Frame()->EditUrl);
    // What the user types there is not overwritten by the page that finishes loading.
    Type(w->Frame()->EditUrl, QStringLiteral("typed"));
    Shown(*w)->Reload();
    QTest::qWait(50);
    EXPECT_EQ(w->Frame()->EditUrl->text(), QStringLiteral("typed"));
}

TEST_F(TabsAndAddressTest, OnlyTheUsersSwitchStoresAnEngineChoice) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    const auto stored = [&](const std::string& domain) {
        return Rows("SELECT kernel FROM wb_domain_kernel WHERE domain = '" + domain + "'");
    };
    // Opening an address stores nothing.
    w->OpenInNewTab("http://x.test/", 0);
    ASSERT_TRUE(Settled(*w));
    EXPECT_TRUE(stored("x.test").empty());
    // The user's switch stores the site shown.
    TBrowserTab* tab = w->Tabs().CurrentTab();
    w->SwitchEngine();
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(stored("x.test"), std::vector<std::string>{"1"});
    // Another site typed into that tab opens in the engine its own site calls for.
    w->NavigateCurrent("http://y.test/");
    ASSERT_TRUE(WaitUntil([&] {
        return tab->Kernel == TBrowserTab::kChromium && tab->Browser->Url() == "http://y.test/";
    }));
    EXPECT_TRUE(stored("y.test").empty());
    EXPECT_EQ(stored("x.test"), std::vector<std::string>{"1"});

    // A page that leads to a site of the compatibility engine takes its tab there; the site
    // it came from keeps no choice.
    w->Services().Kernels()->LoadForcedDomains(
        nlohmann::json::array({{{"domain", "forced.test"}}}));
    w->OpenInNewTab("http://start.test/", 0);
    ASSERT_TRUE(Settled(*w));
    TBrowserTab* other = w->Tabs().CurrentTab();
    static_cast<TScriptedEngine*>(other->Browser.get())->Navigate("http://forced.test/a");
    ASSERT_TRUE(WaitUntil([&] {
        return other->Kernel == TBrowserTab::kIe && other->WebBrowser &&
               other->WebBrowser->Url() == "http://forced.test/a";
    }));
    EXPECT_TRUE(stored("start.test").empty());
    EXPECT_TRUE(stored("forced.test").empty());
    // Every one of these switches, the user's or the site's, carried the site's cookies from
    // the engine left, for the address the tab went to.
    EXPECT_EQ(engines.carried,
              (std::vector<std::string>{"chromium:http://x.test/", "ie:http://y.test/",
                                        "chromium:http://forced.test/a"}));
}

TEST_F(TabsAndAddressTest, AFallBackToChromiumKeepsTheStoredChoice) {
    engines.ieAvailable = false;
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->Services().Kernels()->SetKernel("http://old.test/", 1);
    w->OpenInNewTab("http://old.test/page", 0);
    w->OpenInNewTab("http://old.test/other", 1);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kChromium);
    EXPECT_EQ(Shown(*w)->Url(), "http://old.test/other");
    EXPECT_EQ(Rows("SELECT kernel FROM wb_domain_kernel WHERE domain = 'old.test'"),
              std::vector<std::string>{"1"});
}

TEST_F(TabsAndAddressTest, TheBrowserMenuOpensTheOfficialSiteAndTheBoard) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    const TAppSettings settings = Context(nullptr).settings;
    const std::pair<const char*, std::string> items[] = {
        {"NPopOfficialWebsite", ServiceLinks::OfficialWebsite(settings)},
        {"NPopTieba", ServiceLinks::BulletinBoard(settings)}};
    for (const auto& [name, url] : items) {
        QAction* action = w->BrowserMenu()->Menu()->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        ASSERT_TRUE(Settled(*w));
        EXPECT_EQ(Shown(*w)->Url(), url) << name;
    }
}

TEST_F(TabsAndAddressTest, BackgroundTabsSleepAndComeBackWhereTheyWere) {
    auto w = Start({"http://one.test/"});
    ASSERT_TRUE(Settled(*w));
    Shown(*w)->Navigate("http://one.test/next");
    ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == "http://one.test/next"; }));
    w->OpenInNewTab("http://two.test/", 0);
    ASSERT_TRUE(Settled(*w));
    w->OpenInNewTab("http://three.test/", 0);
    ASSERT_TRUE(Settled(*w));
    TBrowserTab* one = w->Tabs().TabById(w->Tabs().Page(1)->Tag);
    TBrowserTab* two = w->Tabs().TabById(w->Tabs().Page(2)->Tag);
    static_cast<TScriptedEngine*>(two->Shown())->pageState.keepAwake =
        true;  // typed text, or sound
    static_cast<TScriptedEngine*>(one->Shown())->pageState.scrollY = 1500;

    int64_t now = 1000000;
    TTabSleeper* sleeper = w->Sleeper();
    sleeper->NowMs = [&now] { return now; };
    sleeper->SleepAfterMs = [] { return int64_t{60000}; };
    sleeper->Check();  // every tab is seen now
    now += 59999;
    sleeper->Check();
    QApplication::processEvents();
    EXPECT_TRUE(one->Shown());
    now += 1;
    sleeper->Check();
    ASSERT_TRUE(WaitUntil([&] { return !one->Shown(); }));
    // The shown tab and the one that must stay awake keep their views.
    EXPECT_TRUE(two->Shown());
    EXPECT_TRUE(w->Tabs().CurrentTab()->Shown());
    EXPECT_EQ(one->PendingUrl, "http://one.test/next");
    EXPECT_EQ(w->Tabs().PageCaption(1), QStringLiteral("http://one.test/next"));

    // Shown again: the back/forward list is back, at the page it was on.
    const int views = engines.chromiumViews;
    w->Tabs().ActivatePage(1);
    ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == "http://one.test/next"; }));
    EXPECT_EQ(engines.chromiumViews, views + 1);
    EXPECT_TRUE(Shown(*w)->CanGoBack());
    EXPECT_EQ(Shown(*w)->loads, std::vector<std::string>{});  // restored, not loaded anew
    EXPECT_EQ(Shown(*w)->restoredScrollY, 1500);

    // "Never" keeps every tab awake.
    sleeper->SleepAfterMs = [] { return int64_t{0}; };
    now += 3600000;
    sleeper->Check();
    QApplication::processEvents();
    EXPECT_TRUE(w->Tabs().TabById(w->Tabs().Page(3)->Tag)->Shown());
}

TEST(ZoomStepsTest, TenPercentAStepWithinTheEnginesLimits) {
    struct TCase {
        int step;
        double factor;
        const char* label;
        const char* caption;
    };
    const TCase cases[] = {{0, 1.0, "100%", "页面缩放"},
                           {2, 1.2, "120%", "页面缩放(120%)"},
                           {-4, 0.6, "60%", "页面缩放(60%)"},
                           {40, 5.0, "500%", "页面缩放(500%)"}};
    for (const TCase& c : cases) {
        EXPECT_DOUBLE_EQ(ZoomSteps::Factor(c.step), c.factor) << c.step;
        EXPECT_EQ(ZoomSteps::Label(c.step), QString::fromUtf8(c.label));
        EXPECT_EQ(ZoomSteps::MenuCaption(c.step), QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(ZoomSteps::Next(-4, -1), -4);
    EXPECT_EQ(ZoomSteps::Next(40, 1), 40);
    EXPECT_EQ(ZoomSteps::Next(0, 1), 1);
}

TEST_F(TabsAndAddressTest, ZoomIsPerTabAndOutlivesSleep) {
    auto w = Start({"http://one.test/", "http://two.test/"});
    ASSERT_TRUE(Settled(*w));
    w->Tabs().ActivatePage(1);
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(w->Frame()->LabelScale->text(), "120%");
    EXPECT_DOUBLE_EQ(Shown(*w)->zoom, 1.2);
    EXPECT_EQ(w->Zoom()->Menu()->title(), "页面缩放(120%)");

    // The other tab has its own; five steps out stop at 60 %.
    w->Tabs().ActivatePage(2);
    EXPECT_EQ(w->Frame()->LabelScale->text(), "100%");
    for (int i = 0; i < 5; ++i) QTest::keyClick(w.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->Frame()->LabelScale->text(), "60%");
    QTest::keyClick(w.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w->Frame()->LabelScale->text(), "100%");
    EXPECT_DOUBLE_EQ(Shown(*w)->zoom, 1.0);
    // Ctrl and the wheel over the page: away from the user is larger.
    QWidget* page = Shown(*w)->Widget();
    QWheelEvent away(QPointF(5, 5), page->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page, &away);
    EXPECT_EQ(w->Frame()->LabelScale->text(), "110%");
    QWheelEvent towards(QPointF(5, 5), page->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page, &towards);
    EXPECT_EQ(w->Frame()->LabelScale->text(), "100%");
    // A wheel that sends a notch in eight parts zooms one step for the notch.
    for (int part = 0; part < 8; ++part) {
        QWheelEvent fine(QPointF(5, 5), page->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 15),
                         Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &fine);
    }
    EXPECT_EQ(w->Frame()->LabelScale->text(), "110%");
    QTest::keyClick(w.get(), Qt::Key_0, Qt::ControlModifier);

    // The first tab sleeps and wakes with its zoom.
    TBrowserTab* one = w->Tabs().TabById(w->Tabs().Page(1)->Tag);
    w->Tabs().SleepTab(one, TPageState{});
    ASSERT_FALSE(one->Shown());
    w->Tabs().ActivatePage(1);
    ASSERT_TRUE(Settled(*w));
    EXPECT_DOUBLE_EQ(Shown(*w)->zoom, 1.2);
    EXPECT_EQ(w->Frame()->LabelScale->text(), "120%");
}

TEST_F(TabsAndAddressTest, ASkinChosenInThePanelColoursTheWindowAndHoldsAtTheNextStart) {
    auto w = Start({"http://one.test/"});
    ASSERT_TRUE(Settled(*w));
    QFrame* panel = w->Skins()->Panel();
    EXPECT_FALSE(panel->isVisible());
    w->Frame()->ButtonSkin->click();
    ASSERT_TRUE(panel->isVisible());
    SaveShot(w->grab().toImage(), "skin_panel.png");
    panel->findChild<QToolButton*>(QStringLiteral("Shape4"))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Rows("SELECT cfg_value FROM wb_config WHERE cfg_key = 1"),
              std::vector<std::string>{"3"});
    EXPECT_TRUE(w->Frame()->styleSheet().contains(TSkins::Color(3).name()));
    EXPECT_EQ(w->Services().Config()->SkinIndex, 3);
    w->close();
    w.reset();

    w = Start({"http://one.test/"});
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Services().Config()->SkinIndex, 3);
    EXPECT_TRUE(w->Frame()->styleSheet().contains(TSkins::Color(3).name()));
}

TEST_F(TabsAndAddressTest, TheHandwritingButtonShowsOnlyWithItsProgram) {
    {
        auto w = Start();
        EXPECT_FALSE(w->Frame()->SpeedButtonWrite->isVisibleTo(w.get()));  // no tools/write here
    }
    // A program folder that ships the handwriting program.
    TTempDir program;
    std::filesystem::create_directories(program.File("dat"));
    std::filesystem::copy_file(SKR_PROGRAM_DIR "dat/data.dat", program.File("dat/data.dat"));
    std::filesystem::create_directories(program.File("tools"));
    program.WriteFile("tools/write", "#!/bin/sh\ntouch \"$PWD/started\"\n");
    std::filesystem::permissions(program.File("tools/write"), std::filesystem::perms::owner_all);
    TShellContext context = Context(&engines);
    context.profile = TProfile::Resolve(program.Path(), profileDir.Path() + "other");
    auto w = Window(std::move(context));
    w->show();
    ASSERT_TRUE(WaitUntil([&] { return w->StartupDone(); }));
    ASSERT_TRUE(w->Frame()->SpeedButtonWrite->isVisibleTo(w.get()));
    w->Frame()->SpeedButtonWrite->click();
    // Started in its own folder.
    EXPECT_TRUE(
        WaitUntil([&] { return std::filesystem::exists(program.File("tools/started")); }, 5000));
}
