// Why a tab is in its engine: the texts, and the panel behind the engine icon.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "ScriptedShellFixture.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/EngineReason.h"
#include "shell/chrome/TEnginePanel.h"
#include "store/TDomainKernel.h"

// Each row pairs the tab's kernel with the site's stored entry. Only an entry naming the shown
// kernel is given as the reason: the forced entry names kernel 1, so a tab on 0 under it reads as
// a per-tab switch, just as a tab on 1 with no entry does.
TEST(EngineReasonTest, TheStoredChoiceTheServiceATabOnlyOrTheDefault) {
    const TKernelInfo none;
    // The second value is the kernel the entry names, and the third, set only in forced, makes the
    // text the service's requirement; a last value of zero adds no date.
    const TKernelInfo chosenIe{"bank.example", 1, false, 0};
    const TKernelInfo chosenChromium{"bank.example", 0, false, 0};
    const TKernelInfo forced{"gov.example", 1, true, 0};
    struct TCase {
        int kernel;
        TKernelInfo site;
        const char* text;
        bool forgettable;
    };
    const TCase cases[] = {
        {1, chosenIe, "你为此网站选择了兼容模式", true},
        {1, forced, "服务要求此网站使用兼容模式", false},
        {1, none, "你为这个标签页临时切换到了兼容模式", false},
        {0, none, "默认使用Chrome内核", false},
        {0, chosenChromium, "你为此网站选择了Chrome内核", true},
        {0, forced, "你为这个标签页临时切换到了Chrome内核", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(EngineReason::Text(c.kernel, c.site), c.text) << c.text;
        // HasUserChoice holds only for the two unforced entries, the ones the panel can forget.
        EXPECT_EQ(EngineReason::HasUserChoice(c.site), c.forgettable) << c.text;
    }
    // With the date it was chosen.
    TKernelInfo dated = chosenIe;
    dated.storedAt = 1781352000;  // noon (UTC) of 2026-06-13
    // A nonzero storedAt adds the day it was chosen in full-width brackets after the reason.
    EXPECT_EQ(EngineReason::Text(1, dated), "你为此网站选择了兼容模式（2026-06-13）");
}

TEST_F(TFormMainTest, TheEnginePanelSaysWhyAndForgetsTheChoice) {
    auto w = Start({"http://bank.test/"});
    ASSERT_TRUE(Settled(*w));
    // SwitchEngine stores the choice for the site, so the tooltip names the site and not the tab.
    w->SwitchEngine();  // the user's choice, stored for the site
    ASSERT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kIe);
    // Waiting until the compatibility view shows the page makes Update read the switched tab.
    ASSERT_TRUE(WaitUntil([&] { return Shown(*w)->Url() == "http://bank.test/"; }));
    w->EnginePanel()->Update();
    EXPECT_TRUE(w->Frame()->ImageKernel->toolTip().startsWith(
        QStringLiteral("你为此网站选择了兼容模式（")));

    w->EnginePanel()->Open();
    QFrame* panel = w->EnginePanel()->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("LabelEngineReason"))
                    ->text()
                    .startsWith(QStringLiteral("你为此网站选择了兼容模式")));
    SaveShot(panel, "engine_reason_panel.png");
    // Forgetting drops the lookup entry and the database row, but the tab stays on the
    // compatibility kernel, so its reason becomes a temporary switch.
    panel->findChild<QPushButton*>(QStringLiteral("ButtonForgetChoice"))->click();
    EXPECT_TRUE(w->Services().Kernels()->LookupKernel("http://bank.test/").domain.empty());
    EXPECT_TRUE(Rows("SELECT domain FROM wb_domain_kernel WHERE domain = 'bank.test'").empty());
    EXPECT_TRUE(w->Frame()->ImageKernel->toolTip().startsWith(
        QStringLiteral("你为这个标签页临时切换到了兼容模式")));

    // Its other button switches the tab back.
    w->EnginePanel()->Open();
    // This button toggles the current tab's kernel, taking it from kIe back to kChromium.
    w->EnginePanel()
        ->Panel()
        ->findChild<QPushButton*>(QStringLiteral("ButtonSwitchEngine"))
        ->click();
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, TBrowserTab::kChromium);
}
