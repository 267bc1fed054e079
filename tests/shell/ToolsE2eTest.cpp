// The tools bar's service panels, the site registration behind the identity badge and the
// warning before a dangerous site, with the real engines and the reference service.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "E2eFixture.h"
#include "service/ui/TFormDomainAdd.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TToolsBar.h"
#include "store/THistory.h"
#include "support/TReferenceService.h"
#include "support/UiTestHelpers.h"

namespace {

// Shell end-to-end fixture that adds one cross-origin route to the page server and owns a
// reference service; every test here calls StartService before Start, so the service is running
// before the browser starts.
class ToolsE2eTest : public ShellE2eTest {
protected:
    void AddRoutes(httplib::Server& r) override {
        // A page of another origin that tries the panels' command.
        r.Get("/foreign", [](const httplib::Request&, httplib::Response& res) {
            // The alert text has the form of a panel command;
            // TheCommandFromAnotherOriginIsAnOrdinaryDialog expects it to show up as a plain
            // message box carrying exactly this text.
            res.set_content(Page("Foreign", "<script>alert('TALVOR:http://evil.test/');</script>"),
                            "text/html; charset=utf-8");
        });
    }
    // serviceUrl is read only after Start() returns, so it holds the address the service actually
    // bound.
    void StartService() {
        service.Start();
        serviceUrl = service.BaseUrl();
    }
    TReferenceService service;
};

}  // namespace

TEST_F(ToolsE2eTest, APanelPageCommandOpensATabInThePanelsEngineAndClosesThePanel) {
    StartService();
    auto w = Start();
    // Both panels go through the same round: the auto command is set again on each pass, and the
    // tab count is compared with the count taken just before that pass.
    for (const int panel : {TToolsBar::kCourier, TToolsBar::kNetBank}) {
        service.SetPanelAutoCommand(base + "/b");
        const int pages = w->Tabs().PageCount();
        bool shot = false;
        // Only the courier pass arms a modal hook, so shot must end true for the courier and false
        // for the bank panel.
        if (panel == TToolsBar::kCourier) {
            // Before the command arrives: what the user sees.
            WhenModal([&](QWidget* window) {
                EXPECT_EQ(window->windowTitle(), QStringLiteral("快递"));
                EXPECT_EQ(window->findChild<QTabWidget*>("bsSkinPageControl1")->count(), 3);
                // The predicate never holds, so this is a plain 600 ms wait while the event loop
                // keeps running.
                WaitUntil([] { return false; }, 600);  // the page has painted
                SaveShot(window, "courier_panel.png");
                shot = true;
            });
        }
        w->ToolsBar()->OpenPanel(panel);  // returns when the panel has closed itself
        EXPECT_EQ(shot, panel == TToolsBar::kCourier);
        ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
        EXPECT_EQ(w->Tabs().PageCount(), pages + 1);
        // The opened tab runs in engine 1 after the bank panel and in engine 0 after the courier
        // panel.
        EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, panel == TToolsBar::kNetBank ? 1 : 0);
    }
}

TEST_F(ToolsE2eTest, TheCommandFromAnotherOriginIsAnOrdinaryDialog) {
    StartService();
    service.SetPanelFrame(other + "/foreign");
    auto w = Start();
    const int pages = w->Tabs().PageCount();
    QString caption;
    QString text;
    // Each of the courier's three pages carries the frame: three message boxes come over the
    // panel, then the panel is closed.
    int boxes = 0;
    // OpenPanel below blocks until the panel closes, so a heap timer polling every 20 ms answers
    // the dialogs from inside that modal loop; on its last step it stops and deletes itself.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // Only the browser's tab dialogs are counted and accepted; any other modal seen before
        // three answers is left alone.
        if (modal->objectName() == QLatin1String("TabDialog")) {
            caption = modal->findChild<QLabel*>("TabDialogCaption")->text();
            text = modal->findChild<QLabel*>("TabDialogMessage")->text();
            ++boxes;
            QTest::keyClick(modal, Qt::Key_Return);
        } else if (boxes == 3) {
            timer->stop();
            timer->deleteLater();
            modal->close();
        }
    });
    timer->start(20);
    w->ToolsBar()->OpenPanel(TToolsBar::kCourier);
    EXPECT_EQ(caption, QString::fromStdString(other.substr(7)) + " 显示");
    EXPECT_EQ(text, QStringLiteral("TALVOR:http://evil.test/"));
    EXPECT_EQ(boxes, 3);
    // A fixed 300 ms wait, so a tab the command opened late would still show up in the count
    // below.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(w->Tabs().PageCount(), pages);
}

TEST_F(ToolsE2eTest, TheRegistrationChecksItsFieldsAndSendsTheApplication) {
    StartService();
    auto w = Start();
    // The registration is opened only after the browser's config request has reached the service.
    ASSERT_TRUE(WaitUntil([&] { return service.CountOf("GeneralApi/GetConfig") > 0; }));
    std::vector<QString> messages;
    bool sent = false;
    WhenModal([&](QWidget* window) {
        auto* form = dynamic_cast<TFormDomainAdd*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("品牌官网安全认证信息"));
        form->bsSkinEditWebsiteName->setText(QStringLiteral("   "));
        // Chains message boxes: each call arms a one-shot handler for the next modal that records
        // its text, accepts it with Return and then runs next, which may arm the box after it.
        const auto answer = [&](const std::function<void()>& next) {
            // next is captured by value because this handler runs after answer has returned.
            WhenModal([&, next](QWidget* box) {
                messages.push_back(qobject_cast<QMessageBox*>(box)->text());
                QTest::keyClick(box, Qt::Key_Return);
                next();
            });
        };
        // Runs after the first box, the one for the blank name; the fields are then filled with
        // valid values.
        answer([&, form] {
            EXPECT_EQ(form->bsSkinEditWebsiteName->text(), QString());  // trimmed back
            form->bsSkinEditWebsiteName->setText(QStringLiteral("示例官网"));
            form->bsSkinEditDomain->setText(QStringLiteral("https://www.shop.example.com.cn/a"));
            form->bsSkinEditContacts->setText(QStringLiteral("张三"));
            form->bsSkinEditMobile->setText(QStringLiteral("13800000000"));
            form->bsSkinComboBoxExpireTime->setCurrentText(QStringLiteral("3"));
            SaveShot(form, "registration.png");
            answer([&] { sent = true; });
            // The second OK click is queued on a zero timer, so it runs from the event loop after
            // this handler returns rather than inside the message box's handler.
            QTimer::singleShot(0, form->bsSkinButtonOK, [form] { form->bsSkinButtonOK->click(); });
        });
        // First submit with a name made only of spaces; the form must refuse it with a message
        // box, which the answer above accepts.
        form->bsSkinButtonOK->click();
    });
    w->ToolsBar()->OpenRegistration();
    ASSERT_TRUE(sent);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], QStringLiteral("请输入显示名！"));
    EXPECT_EQ(messages[1], QStringLiteral("认证信息添加成功！"));
    ASSERT_EQ(service.CountOf("GeneralApi/AddDomain"), 1u);
    std::string body;
    for (const auto& r : service.Requests())
        if (r.action == "GeneralApi/AddDomain") body = r.body;
    // The application body names the registrable part of the entered host.
    EXPECT_NE(body.find("example.com.cn"), std::string::npos);
    EXPECT_EQ(body.find("www.shop"), std::string::npos);  // the registrable domain only
}

TEST_F(ToolsE2eTest, ADangerousSiteShowsTheWarningFirstInBothEngines) {
    // Scripted before the service starts, so its GetDomain replies list the other origin as unsafe
    // and nothing as safe.
    service.Script(
        "GeneralApi/GetDomain",
        {{200, TReferenceService::Reply(R"({"Safe":[],"UnSafe":[")" + other + R"("]})")}});
    StartService();
    auto w = Start();
    ASSERT_TRUE(WaitUntil([&] { return service.CountOf("GeneralApi/GetDomain") > 0; }));
    // A fixed 300 ms wait after the first GetDomain request, so the reply can take effect before
    // any tab opens.
    WaitUntil([] { return false; }, 300);
    // Engines 0 and 1 each get a new tab for the same address, and both must show the warning
    // title.
    for (const int engine : {0, 1}) {
        w->OpenInNewTab(other + "/b", engine);
        ASSERT_TRUE(TitleIs(*w, QStringLiteral("危险网站"))) << engine;
        EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, engine);
        // The address field names the site the user asked for, not the warning's own page.
        EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), other + "/b") << engine;
    }
    SaveShot(w.get(), "dangerous_site_warning.png");
    // "仍然访问" is the warning page's link to the address: it goes through, for the run.
    w->Tabs().CurrentTab()->Shown()->Load(other + "/b");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    // A different page of the same origin then opens in engine 0 without the warning, because
    // going through lasts for the rest of the run.
    w->OpenInNewTab(other + "/a", 0);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    // The warning is no visit of the history.
    EXPECT_TRUE(w->Services().History()->Search("warning").empty());
}
