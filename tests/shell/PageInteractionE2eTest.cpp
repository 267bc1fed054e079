// Pages that open windows, show dialogs, ask for passwords, close themselves and get a right
// click, in both real engines against pages on 127.0.0.1. Runs under a (virtual) X display.
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <mutex>

#include "E2eFixture.h"
#include "XInput.h"
#include "shell/TFrameBrowser1.h"
#include "shell/page/TPageMenu.h"
#include "shell/page/TPopupBlocker.h"
#include "store/TConfig.h"

namespace {

// Every HTML route is served as UTF-8, so the Chinese text in the pages and titles is read
// correctly by both engines.
const char kHtml[] = "text/html; charset=utf-8";
// "admin:s3cret" as Basic credentials.
const char kGoodCredentials[] = "Basic YWRtaW46czNjcmV0";

// A server that wants Basic credentials for every page and keeps every Authorization header
// it was sent.
class TAuthServer {
public:
    TAuthServer() {
        // One route matches every path. Only a header exactly equal to kGoodCredentials gets the
        // content; anything else, including no header, gets a 401 with the realm "Staff", which is
        // where the realm in the login prompt comes from.
        server.Routes().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string header = req.get_header_value("Authorization");
            {
                // httplib runs handlers on its own threads while the test reads Seen(), so every
                // access to seen_ is under the mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                // Requests with no header are not recorded. An empty Seen() therefore means the
                // server was never sent any credentials.
                if (!header.empty()) seen_.push_back(header);
            }
            if (header == kGoodCredentials) {
                res.set_content(Page("机密资料"), kHtml);
                return;
            }
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Staff\"");
            res.set_content(Page("需要登录"), kHtml);
        });
        server.Start();
    }
    // Seen returns a copy taken under the lock, so the caller can look through it while requests
    // keep arriving.
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

    // The server is public so tests can ask it for its Url and Port.
    TTestHttpServer server;

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

// This builds a 40×40 PNG of one colour in memory. It is served at /img.png, so the page menu has
// a real image to save and open.
std::string PngBytes() {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Each test runs once for each engine index, 0 and 1, and EngineName names the two instances.
class PageInteractionE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {
protected:
    void AddRoutes(httplib::Server& r) override {
        // The helper captures r by reference and is used only while AddRoutes runs. Each handler
        // copies html, so the text outlives the helper.
        const auto page = [&r](const std::string& path, const std::string& html) {
            r.Get(path, [html](const httplib::Request&, httplib::Response& res) {
                res.set_content(html, kHtml);
            });
        };
        // A page that is one big link.
        page("/blank-link",
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Link page</title></head>"
             "<body style=\"margin:0\"><a href=\"/b\" target=\"_blank\" style=\"display:block;"
             "width:100vw;height:100vh;background:#cde\">open</a></body></html>");
        // The script calls window.open with no user click, which is what the popup filter holds
        // back.
        page("/open-on-load", Page("Opener", "<script>window.open('/b');</script>"));
        // The div fills the whole viewport, so a click at its centre calls window.open from a user
        // click.
        page("/click-opens",
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Click opens</title>"
             "</head><body style=\"margin:0\"><div onclick=\"window.open('/b')\" "
             "style=\"width:100vw;height:100vh;background:#dec\">open</div></body></html>");
        page("/alert", Page("Alert", "<script>alert('来自网页的消息');</script>"));
        // confirm and prompt put their answer into the title, which is how the test reads what the
        // page was given.
        page("/confirm", Page("Confirm",
                              "<script>document.title = confirm('继续吗？') ? 'yes' : 'no';"
                              "</script>"));
        page("/prompt", Page("Prompt",
                             "<script>var r = prompt('您的名字？', '张三');"
                             "document.title = r === null ? 'null' : 'got:' + r;"
                             "</script>"));
        // The page hands the engine its own leave message. The input gives a place to click, and
        // the engines ask before leaving only after such a click.
        page("/leave",
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Leave</title>"
             "</head><body style=\"margin:0\"><input style=\"width:300px;height:60px\">"
             "<script>onbeforeunload=function(e){e.returnValue='页面自己的话';"
             "return '页面自己的话';};</script></body></html>");
        page("/opens-closer", Page("Opens closer", "<script>window.open('/closer');</script>"));
        // The 300 ms delay lets the tab exist before the page closes it.
        page("/closer",
             Page("Closer", "<script>setTimeout(function(){window.close();}, 300);</script>"));
        // The link covers (20,20) to (220,60) and the image covers (20,100) to (120,200). The
        // click points (60,40) and (70,150) used below fall inside these.
        page("/menu",
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Menu page</title></head>"
             "<body style=\"margin:0\"><a href=\"/b\" style=\"position:absolute;left:20px;"
             "top:20px;width:200px;height:40px;display:block;background:#eee\">a link</a>"
             "<img src=\"/img.png\" style=\"position:absolute;left:20px;top:100px;"
             "width:100px;height:100px\"></body></html>");
        const std::string png = PngBytes();
        r.Get("/img.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
    }
    // The fixed size gives the pages and the screenshots a known area.
    std::unique_ptr<TFormMain> StartShown() {
        auto w = Start();
        w->resize(1100, 760);
        w->activateWindow();
        return w;
    }
    // A click through the X server onto the shown page, once it takes input.
    static void Click(TFormMain& w, Qt::MouseButton button, QPoint at) {
        // On failure, ASSERT_TRUE returns from Click only, not from the test. X numbers the
        // buttons 1 for left, 2 for middle and 3 for right.
        TEngineView* view = w.Tabs().CurrentTab()->Shown();
        ASSERT_TRUE(XInput::PageReady(view));
        XInput::Click(view->Widget(), at,
                      button == Qt::LeftButton     ? 1
                      : button == Qt::MiddleButton ? 2
                                                   : 3);
    }
    static void RightClick(TFormMain& w, QPoint at) { Click(w, Qt::RightButton, at); }
    int Engine() const { return GetParam(); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothEngines, PageInteractionE2eTest, ::testing::Values(0, 1), EngineName);

TEST_P(PageInteractionE2eTest, ABlankTargetLinkAndWindowOpenBecomeTabs) {
    auto w = StartShown();
    w->OpenInNewTab(base + "/blank-link", Engine());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Link page")));
    // The count is taken after the link page has loaded. The link's target tab should then add
    // exactly one page, with the same engine as the page that opened it.
    const int pages = w->Tabs().PageCount();
    Click(*w, Qt::LeftButton, w->Tabs().CurrentTab()->Shown()->Widget()->rect().center());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    EXPECT_EQ(w->Tabs().PageCount(), pages + 1);
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, Engine());
    EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), base + "/b");

    // With the filter off, a window the page opens on its own becomes a tab too.
    w->Services().Config()->FilterPopups = false;
    w->OpenInNewTab(base + "/open-on-load", Engine());
    // With the filter off there are two more pages: the opener and the window it opens. Together
    // with the earlier tab this makes pages + 3.
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 3; }, 30000));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    EXPECT_EQ(w->Tabs().PageCaption(w->Tabs().ActivePageIndex()), QStringLiteral("Page B"));
}

TEST_P(PageInteractionE2eTest, AWindowAPageOpensOnItsOwnIsOfferedAndAClickOnesOpen) {
    auto w = StartShown();
    // Popup filtering is on by default. So far only the opener's tab is added, and the held-back
    // window is offered in the bar.
    ASSERT_TRUE(w->Services().Config()->FilterPopups);
    const int pages = w->Tabs().PageCount();
    w->OpenInNewTab(base + "/open-on-load", Engine());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Opener")));
    ASSERT_TRUE(WaitUntil([&] { return w->PopupBlocker()->Bar() != nullptr; }, 30000));
    EXPECT_EQ(w->Tabs().PageCount(), pages + 1);
    QApplication::processEvents();
    SaveShot(w->grab(QRect(0, 0, w->width(), 220)).toImage(),
             QStringLiteral("popup_bar_%1.png").arg(Engine() == 0 ? "chromium" : "compatibility"));
    // Clicking ButtonOpenPopup opens the held-back window as a tab, which makes pages + 2.
    w->PopupBlocker()->Bar()->findChild<QPushButton*>("ButtonOpenPopup")->click();
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    EXPECT_EQ(w->Tabs().PageCount(), pages + 2);
    EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), base + "/b");

    // A window the user's click opens is the user's: it opens at once.
    w->OpenInNewTab(base + "/click-opens", Engine());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Click opens")));
    Click(*w, Qt::LeftButton, w->Tabs().CurrentTab()->Shown()->Widget()->rect().center());
    // The click-opens tab and its window make pages + 4. No bar appears, because a click opened
    // the window.
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 4; }, 30000));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    EXPECT_EQ(w->PopupBlocker()->Bar(), nullptr);
}

TEST_P(PageInteractionE2eTest, AMiddleClickOnALinkOpensABackgroundTab) {
    auto w = StartShown();
    w->OpenInNewTab(base + "/menu", Engine());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Menu page")));
    const int active = w->Tabs().ActivePageIndex();
    // The new tab goes right after the active one and the last page stays last, so the count
    // becomes active + 3. The window title shows the focus stayed on the menu page.
    Click(*w, Qt::MiddleButton, QPoint(60, 40));
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == active + 3; }, 30000));
    EXPECT_EQ(w->Tabs().ActivePageIndex(), active);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Menu page - Quillmere 1.0"));
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCaption(active + 1) == "Page B"; }, 30000));
}

TEST_P(PageInteractionE2eTest, ScriptDialogsAreAnsweredOverTheirTab) {
    auto w = StartShown();
    QString caption;
    QString text;
    WhenTabDialog([&](QWidget* box) {
        caption = box->findChild<QLabel*>("TabDialogCaption")->text();
        text = box->findChild<QLabel*>("TabDialogMessage")->text();
        SaveShot(w.get(), QStringLiteral("script_dialog_%1.png")
                              .arg(QString::fromStdString(EngineName({Engine(), 0}))));
        ClickButton(box, QStringLiteral("确定"));
    });
    w->OpenInNewTab(base + "/alert", Engine());
    // The page's title may show before its script has raised the dialog.
    ASSERT_TRUE(WaitUntil([&] { return !text.isEmpty(); }, 30000));
    EXPECT_EQ(caption, QString::fromStdString(base.substr(7)) + " 显示");
    EXPECT_EQ(text, QStringLiteral("来自网页的消息"));

    // Clicking 确定 should set the title to yes, and 取消 to no. Before C++20 a lambda cannot capture
    // a structured binding, so button is copied in through an init-capture.
    for (const auto& [button, title] : {std::pair{"确定", "yes"}, std::pair{"取消", "no"}}) {
        WhenTabDialog(
            [button = button](QWidget* box) { ClickButton(box, QString::fromUtf8(button)); });
        w->OpenInNewTab(base + "/confirm", Engine());
        ASSERT_TRUE(TitleIs(*w, QString::fromUtf8(title))) << button;
    }

    WhenTabDialog([](QWidget* box) {
        box->findChild<QLineEdit*>("TabDialogInput")->setText(QStringLiteral("王五"));
        ClickButton(box, QStringLiteral("确定"));
    });
    w->OpenInNewTab(base + "/prompt", Engine());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("got:王五")));

    // Leaving a page that asks first: the browser's question, never the page's own words.
    w->NavigateCurrent(base + "/leave");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Leave")));
    Click(*w, Qt::LeftButton, QPoint(60, 40));  // the engines ask only after the user did something
    // The predicate is never true, so this only waits 300 ms while events are processed.
    WaitUntil([] { return false; }, 300);
    // text is cleared so the check sees only the leave dialog's message. That message is the
    // browser's own sentence, not the page's string.
    text.clear();
    WhenTabDialog([&](QWidget* box) {
        text = box->findChild<QLabel*>("TabDialogMessage")->text();
        ClickButton(box, QStringLiteral("确定"));
    });
    w->NavigateCurrent(base + "/b");
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    EXPECT_EQ(text, QStringLiteral("确定要离开此页吗？您所做的更改可能不会保存。"));
}

TEST_P(PageInteractionE2eTest, APageThatClosesItselfClosesItsTab) {
    auto w = StartShown();
    // On the compatibility engine, accepting the question lets /closer close its tab, leaving
    // pages. On engine 0 the opener opens /closer (pages + 2), which then closes itself (pages +
    // 1). The expression pages + 1 − Engine() covers both cases.
    w->Services().Config()->FilterPopups = false;  // the page opens its window on load
    w->NavigateCurrent(base + "/a");
    const int pages = w->Tabs().PageCount();
    if (Engine() == 0) {
        // Chromium lets only pages a script opened close themselves.
        w->OpenInNewTab(base + "/opens-closer", 0);
        ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 2; }, 30000));
    } else {
        // The compatibility engine asks first for a page the user opened.
        WhenModal([](QWidget* box) { ClickButton(box, QStringLiteral("是")); });
        w->OpenInNewTab(base + "/closer", 1);
        ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 1; }, 30000));
    }
    // What is left: the opener in Chromium, nothing in the compatibility engine.
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 1 - Engine(); }, 30000));
    // Only indices 1 to count − 2 are tabs, so the first and last pages are skipped.
    for (int i = 1; i < w->Tabs().PageCount() - 1; ++i)
        EXPECT_NE(w->Tabs().PageCaption(i), "Closer");
}

TEST_P(PageInteractionE2eTest, BasicAuthenticationAsksAgainForAWrongPasswordAndTellsNoOtherHost) {
    TAuthServer secret;
    TAuthServer other;
    auto w = StartShown();
    std::vector<QString> prompts;
    // The handler runs after answer has returned, so password and shoot are copied in, while
    // prompts is shared by reference. A screenshot is taken only for engine 0, on the first, wrong
    // attempt.
    const auto answer = [&](const QString& password, bool shoot) {
        WhenModal([&, password, shoot](QWidget* dialog) {
            prompts.push_back(dialog->findChild<QLabel*>("LabelPrompt")->text());
            dialog->findChild<QLineEdit*>("bsSkinEditUserName")->setText("admin");
            dialog->findChild<QLineEdit*>("bsSkinPasswordEdit")->setText(password);
            if (shoot) {
                WaitUntil([] { return false; }, 300);
                SaveShot(dialog->grab().toImage(), "identity_auth_dialog.png");
            }
            ClickButton(dialog, QStringLiteral("确定"));
        });
    };
    // The wrong password gets a 401 again and a second prompt, so exactly two prompts must come
    // before the page opens.
    answer(QStringLiteral("wrong"), Engine() == 0);
    w->OpenInNewTab(secret.server.Url("/page"), Engine());
    ASSERT_TRUE(WaitUntil([&] { return prompts.size() == 1; }, 30000));
    answer(QStringLiteral("s3cret"), false);
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("机密资料")));
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], QStringLiteral("位于 Staff 的服务器 127.0.0.1:%1 要求用户和密码。")
                              .arg(secret.server.Port()));
    const auto seen = secret.Seen();
    EXPECT_NE(std::find(seen.begin(), seen.end(), kGoodCredentials), seen.end());

    // Another server asks for the same realm: the user is asked, nothing is sent unasked.
    bool asked = false;
    WhenModal([&](QWidget* dialog) {
        asked = true;
        ClickButton(dialog, QStringLiteral("取消"));
    });
    w->OpenInNewTab(other.server.Url("/page"), Engine());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("需要登录")));
    EXPECT_TRUE(asked);
    // Cancelling sends nothing, and the first server's credentials were not offered unasked to
    // this other host.
    EXPECT_TRUE(other.Seen().empty());
}

TEST_P(PageInteractionE2eTest, ThePageMenuActsOnALinkAndAnImage) {
    auto w = StartShown();
    w->OpenInNewTab(base + "/menu", Engine());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Menu page")));
    const auto choose = [&](const QString& caption, bool shoot) {
        // The timer is on the heap and deletes itself once the menu has been handled. It captures
        // w by reference, since w lives until the end of the test.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&w, timer, caption, shoot] {
            QMenu* menu = w->PageMenu()->Shown();
            if (!menu || !menu->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            if (shoot) {
                WaitUntil([] { return false; }, 300);
                SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                         "page_menu_over_link.png");
            }
            for (QAction* action : menu->actions())
                if (action->text() == caption) menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        timer->start(20);
    };
    // The clipboard is cleared so that waiting for non-empty text shows the copy really happened.
    QApplication::clipboard()->clear();
    choose(QStringLiteral("复制链接地址"), Engine() == 0);
    RightClick(*w, QPoint(60, 40));
    ASSERT_TRUE(WaitUntil([] { return !QApplication::clipboard()->text().isEmpty(); }, 30000));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), base + "/b");

    // The image is saved through the browser's own downloads: the new-download dialog asks.
    QString offered;
    // Esc cancels the download after the offered file name has been read. That name is the last
    // part of the image URL.
    WhenModal([&](QWidget* dialog) {
        offered = dialog->findChild<QLineEdit*>("bsSkinEditFileName")->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    choose(QStringLiteral("图片另存为..."), false);
    RightClick(*w, QPoint(70, 150));
    ASSERT_TRUE(WaitUntil([&] { return !offered.isEmpty(); }, 30000));
    EXPECT_EQ(offered, QStringLiteral("img.png"));

    // Opening the image in a new tab adds one page, and the address field shows the image URL.
    const int pages = w->Tabs().PageCount();
    choose(QStringLiteral("在新标签中打开图片"), false);
    RightClick(*w, QPoint(70, 150));
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 1; }, 30000));
    ASSERT_TRUE(WaitUntil(
        [&] { return w->Frame()->EditUrl->text().toStdString() == base + "/img.png"; }, 30000));
}
