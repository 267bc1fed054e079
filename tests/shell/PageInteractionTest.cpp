// New windows, script dialogs, pages that close themselves, the page menu and the developer
// tools, over the scripted engine (the real engines' side is in ShellE2eTest).
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ScriptedShellFixture.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TDownloadInfo.h"
#include "downloads/ui/TFinishedSound.h"
#include "shell/TFrameBrowser1.h"
#include "shell/page/TDownloadEntry.h"
#include "shell/page/TFindInPage.h"
#include "shell/page/TFormIdentityAuth.h"
#include "shell/page/TPageMenu.h"
#include "shell/page/TPopupBlocker.h"
#include "shell/page/TPopups.h"
#include "store/TConfig.h"
#include "tools/ui/TFormAbout.h"

namespace {

// Fixture for these page tests: builds the new-window requests an engine would raise, and picks
// page-menu items by caption while the menu is open.
class PageInteractionTest : public TFormMainTest {
protected:
    // A request as an engine raises it when a script opens a window.
    static TNewWindowRequest Script() { return {}; }
    // A link-click request; the disposition decides whether the new tab comes to front, as the
    // background case further down shows.
    static TNewWindowRequest Link(bool background = false) {
        TNewWindowRequest request;
        request.fromLinkClick = true;
        request.disposition = background ? TNewWindowRequest::TDisposition::Background
                                         : TNewWindowRequest::TDisposition::Foreground;
        return request;
    }
    // Chooses the menu item with this caption once the page menu is up.
    void WhenMenu(TFormMain& w, const QString& caption) {
        // The menu blocks inside OnContextMenu, and the tests check results as soon as that call
        // returns. So the choice is made from a 20 ms timer armed beforehand, which runs in the
        // menu's own event loop.
        auto* timer = new QTimer;
        // The timer has no parent and keeps firing until a visible page menu turns up. Only then
        // does it stop and delete itself. It captures the window by reference, so the window must
        // outlive the wait.
        QObject::connect(timer, &QTimer::timeout, [timer, &w, caption] {
            QMenu* menu = w.PageMenu()->Shown();
            if (!menu || !menu->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            for (QAction* action : menu->actions()) {
                // If no caption matches, no item is made active, and Return then chooses nothing
                // in particular.
                if (action->text() == caption) menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        timer->start(20);
    }
};

}  // namespace

// Pins the edges of the throttle: a negative argument and exactly 1000 give no pause, while 999
// gives a 500 ms pause.
TEST(TPopups, ABurstOfPopupsIsSlowedDown) {
    EXPECT_EQ(TPopups::ThrottleMs(-1), 0);
    EXPECT_EQ(TPopups::ThrottleMs(999), 500);
    EXPECT_EQ(TPopups::ThrottleMs(1000), 0);
}

// Script-opened windows and link requests both land as tabs in the same window. The opener's view
// raises them through OnNewWindow.
TEST_F(PageInteractionTest, NewWindowsBecomeTabsWithTheirOpener) {
    auto w = Start();
    w->NavigateCurrent("http://opener.test/");
    ASSERT_TRUE(Settled(*w));
    TEngineView* opener = w->Tabs().CurrentTab()->Shown();

    // A script's window comes to front as a tab of its own, bound to its opener.
    TEngineView* popup = opener->OnNewWindow(Script());
    ASSERT_NE(popup, nullptr);
    // One page more than the fixture starts with; the new tab is made current.
    EXPECT_EQ(w->Tabs().PageCount(), 4);
    TBrowserTab* popupTab = w->Tabs().CurrentTab();
    EXPECT_EQ(popupTab->Shown(), popup);
    // The popup tab is marked as one and carries the opener's browser id, which ties the two pages
    // together.
    EXPECT_EQ(popupTab->IsPopupTab, 1);
    EXPECT_EQ(popupTab->BrowserId, opener->BrowserId());
    popup->Load("http://popup.test/");
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("http://popup.test/ - Quillmere 1.0"));

    // A background request (a middle click) leaves the current tab in front.
    w->Tabs().ActivatePage(1);
    // A background link request still adds a tab, but the active index stays at 1.
    ASSERT_NE(opener->OnNewWindow(Link(true)), nullptr);
    EXPECT_EQ(w->Tabs().PageCount(), 5);
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 1);
}

// Popup filtering in both directions: each navigation re-derives popupsAllowed, refused windows
// are offered on a per-page bar, and "allow this site" is stored by domain.
TEST_F(PageInteractionTest, AWindowAPageOpensOnItsOwnIsOfferedOnABarAndItsSiteCanBeAllowed) {
    auto w = Start();
    w->NavigateCurrent("http://www.opener.test/page");
    ASSERT_TRUE(Settled(*w));
    auto* view = static_cast<TScriptedEngine*>(w->Tabs().CurrentTab()->Shown());
    const int openerPage = w->Tabs().ActivePageIndex();
    // Shipped on: each navigation tells the view whether its page may open windows on its own.
    ASSERT_TRUE(w->Services().Config()->FilterPopups);
    // The loop ends with the filter back on (true last), which the rest of the test relies on.
    for (const bool filter : {false, true}) {
        w->Services().Config()->FilterPopups = filter;
        ASSERT_TRUE(view->OnBeforeBrowse("http://www.opener.test/page"));
        EXPECT_EQ(view->popupsAllowed, !filter);
    }

    // A refused window is offered on a bar over its page; an address no page may have opened
    // (a script) is not.
    view->OnPopupBlocked("javascript:alert(1)");
    // A javascript: address raises no bar at all.
    EXPECT_EQ(w->PopupBlocker()->Bar(), nullptr);
    view->OnPopupBlocked("http://popup.test/one");
    QFrame* bar = w->PopupBlocker()->Bar();
    ASSERT_NE(bar, nullptr);
    // The bar sits on the current tab's sheet, not on the main window.
    EXPECT_EQ(bar->parentWidget(), w->Tabs().CurrentTab()->Sheet.data());
    const int pages = w->Tabs().PageCount();
    // Opening the offered window adds exactly one tab and removes the bar.
    bar->findChild<QPushButton*>("ButtonOpenPopup")->click();
    EXPECT_EQ(w->Tabs().PageCount(), pages + 1);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(w->Tabs().CurrentTab()->Shown()->Url(), "http://popup.test/one");
    EXPECT_EQ(w->PopupBlocker()->Bar(), nullptr);

    // "始终允许此网站": the window opens, and the site's pages may open theirs from now on.
    w->Tabs().ActivatePage(openerPage);
    view->OnPopupBlocked("http://popup.test/two");
    ASSERT_NE(w->PopupBlocker()->Bar(), nullptr);
    // "Always allow" both opens the refused window (pages + 2) and lifts the filter for this view
    // at once.
    w->PopupBlocker()->Bar()->findChild<QPushButton*>("ButtonAllowPopups")->click();
    EXPECT_TRUE(view->popupsAllowed);
    EXPECT_EQ(w->Tabs().PageCount(), pages + 2);
    // Reset by hand, so the next navigation must rebuild the flag from the stored sites.
    view->popupsAllowed = false;
    ASSERT_TRUE(view->OnBeforeBrowse("http://news.opener.test/"));
    EXPECT_TRUE(view->popupsAllowed);
    ASSERT_TRUE(view->OnBeforeBrowse("http://other.test/"));
    EXPECT_FALSE(view->popupsAllowed);
    EXPECT_EQ(Rows("SELECT domain FROM wb_popup_site"), std::vector<std::string>{"opener.test"});

    // The bar belongs to its page: leaving the page takes it away.
    w->Tabs().ActivatePage(openerPage);
    view->OnPopupBlocked("http://popup.test/three");
    ASSERT_NE(w->PopupBlocker()->Bar(), nullptr);
    // Any navigation of the page takes the bar down.
    ASSERT_TRUE(view->OnBeforeBrowse("http://elsewhere.test/"));
    EXPECT_EQ(w->PopupBlocker()->Bar(), nullptr);
}

// Returns an empty string when the box has no label of that name, so a missing label fails an
// assertion instead of crashing.
QString LabelText(QWidget* box, const char* name) {
    auto* label = box->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Script dialogs are shown as boxes over their tab, captioned with the asking origin; a "block"
// box appears from the second dialog on.
TEST_F(PageInteractionTest, ScriptDialogsCoverTheirTabAndNameTheSite) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    TBrowserTab* tab = w->Tabs().CurrentTab();
    TEngineView* view = tab->Shown();
    view->Load("http://shop.example:8080/cart");
    ASSERT_TRUE(WaitUntil([&] { return view->Url() == "http://shop.example:8080/cart"; }));
    QString caption;
    QString text;
    bool coversTab = false;
    bool pageTakesInput = true;
    bool offersBlock = true;
    // Arms the next tab dialog to record what it shows and then press `button`. The button is
    // copied into the inner lambda because `answer` returns before the dialog appears.
    const auto answer = [&](const QString& button) {
        WhenTabDialog([&, button](QWidget* box) {
            caption = LabelText(box, "TabDialogCaption");
            text = LabelText(box, "TabDialogMessage");
            coversTab = box->parentWidget() == tab->Sheet.data();
            pageTakesInput = view->Widget()->isEnabled();
            offersBlock = box->findChild<QCheckBox*>("TabDialogBlock") != nullptr;
            ClickButton(box, button);
        });
    };

    answer(QStringLiteral("确定"));
    const TScriptDialog alert = view->AskScriptDialog(TScriptDialog::TKind::Alert,
                                                      "http://shop.example:8080/f", "<b>你好</b>");
    EXPECT_EQ(caption, QStringLiteral("shop.example:8080 显示"));
    EXPECT_EQ(text, QStringLiteral("<b>你好</b>"));  // the page's text, never its markup
    EXPECT_TRUE(coversTab);
    // While the box is up the page widget is disabled; it is enabled again once the answer is
    // given.
    EXPECT_FALSE(pageTakesInput);
    EXPECT_FALSE(offersBlock);  // the first box
    EXPECT_TRUE(view->Widget()->isEnabled());
    EXPECT_FALSE(view->InDialog());

    // OK and Cancel map to accepted true and false. For https on its default port the caption
    // drops the port: "shop.example 显示".
    for (const auto& [button, accepted] : {std::pair{"确定", true}, std::pair{"取消", false}}) {
        answer(QString::fromUtf8(button));
        EXPECT_EQ(view->AskScriptDialog(TScriptDialog::TKind::Confirm, "https://shop.example/",
                                        "继续吗？")
                      .accepted,
                  accepted)
            << button;
        EXPECT_EQ(caption, QStringLiteral("shop.example 显示"));
        EXPECT_TRUE(offersBlock);  // from the second box on
    }

    // For a prompt, the input starts with the page's default "张三"; the text typed over it, "李四",
    // comes back in prompt.text.
    WhenTabDialog([&](QWidget* box) {
        auto* input = box->findChild<QLineEdit*>("TabDialogInput");
        text = input ? input->text() : QString();
        if (input) input->setText(QStringLiteral("李四"));
        ClickButton(box, QStringLiteral("确定"));
    });
    const TScriptDialog prompt = view->AskScriptDialog(TScriptDialog::TKind::Prompt,
                                                       "file:///tmp/x.html", "您的名字？", "张三");
    EXPECT_EQ(text, QStringLiteral("张三"));
    EXPECT_TRUE(prompt.accepted);
    EXPECT_EQ(prompt.text, "李四");

    // The page's own words before leaving are not shown: the question is the browser's.
    WhenTabDialog([&](QWidget* box) {
        text = LabelText(box, "TabDialogMessage");
        offersBlock = box->findChild<QCheckBox*>("TabDialogBlock") != nullptr;
        ClickButton(box, QStringLiteral("取消"));
    });
    EXPECT_FALSE(
        view->AskScriptDialog(TScriptDialog::TKind::BeforeUnload, "", "点我！！").accepted);
    EXPECT_EQ(text, QStringLiteral("确定要离开此页吗？您所做的更改可能不会保存。"));
    EXPECT_FALSE(offersBlock);

    // Ticking the box silences the page until it shows another one.
    WhenTabDialog([&](QWidget* box) {
        box->findChild<QCheckBox*>("TabDialogBlock")->setChecked(true);
        ClickButton(box, QStringLiteral("确定"));
    });
    view->AskScriptDialog(TScriptDialog::TKind::Alert, "", "再一次");
    bool shown = false;
    WhenTabDialog([&](QWidget* box) {
        shown = true;
        ClickButton(box, QStringLiteral("确定"));
    });
    EXPECT_FALSE(view->AskScriptDialog(TScriptDialog::TKind::Confirm, "", "还有吗？").accepted);
    EXPECT_FALSE(shown);
    view->Load("http://shop.example:8080/other");
    ASSERT_TRUE(WaitUntil([&] { return view->Url() == "http://shop.example:8080/other"; }));
    EXPECT_TRUE(view->AskScriptDialog(TScriptDialog::TKind::Confirm, "", "新页面").accepted);
    EXPECT_TRUE(shown);
}

// Closing a tab whose dialog is still waiting cancels its answer. The tab goes only once the
// engine call below it has returned.
TEST_F(PageInteractionTest, ATabWaitingForAnAnswerClosesAndTheWindowWithIt) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    w->OpenInNewTab("http://a.example/", 0);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 4; }));
    // The tab is kept by id rather than by index, because closing the other tab shifts the
    // indexes.
    TBrowserTab* first = w->Tabs().TabById(w->Tabs().Page(1)->Tag);
    TEngineView* asking = w->Tabs().CurrentTab()->Shown();
    const int asker = w->Tabs().ActivePageIndex();
    // The tab's own box waits; meanwhile the user goes to the other tab, whose page asks too,
    // and closes the first one from there. Its engine call is still below the second box.
    WhenTabDialog([&](QWidget*) {
        w->Tabs().ActivatePage(1);
        WhenTabDialog([&](QWidget* second) {
            w->Tabs().RequestCloseTab(asker);
            // The second box is answered 600 ms later. It is given as the timer's context, so the
            // click is dropped if the box is already gone.
            QTimer::singleShot(600, second,
                               [second] { ClickButton(second, QStringLiteral("确定")); });
        });
        first->Shown()->AskScriptDialog(TScriptDialog::TKind::Alert, "", "第二个");
    });
    const TScriptDialog answer =
        asking->AskScriptDialog(TScriptDialog::TKind::Confirm, "", "第一个");
    EXPECT_FALSE(answer.accepted);  // closing the tab cancels
    // The view outlived its call; the tab goes now.
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 3; }));
    EXPECT_EQ(w->Tabs().CurrentTab(), first);

    // Stop ends a question the page is asking and silences it; a Stop with nothing asked
    // silences nothing.
    TEngineView* page = first->Shown();
    // A Stop with no dialog open: it must not set the block flag, as the later check shows.
    w->Frame()->bsSkinSpeedButtonStop->click();
    bool shown = false;
    WhenTabDialog([&](QWidget*) {
        shown = true;
        // Stop pressed while the dialog is up cancels it and sets DialogsAsked.blocked.
        w->Frame()->bsSkinSpeedButtonStop->click();
    });
    EXPECT_FALSE(page->AskScriptDialog(TScriptDialog::TKind::Confirm, "", "停止？").accepted);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(page->DialogsAsked.blocked);
    // Cleared so the next alert is shown again.
    page->DialogsAsked = {};

    // The window's × while a page waits: the box goes first, then the window.
    WhenTabDialog([&](QWidget*) { w->close(); });
    first->Shown()->AskScriptDialog(TScriptDialog::TKind::Alert, "", "关窗");
    EXPECT_TRUE(WaitUntil([&] { return w->IsClosing(); }));
}

// The credentials box is worded from realm, host and port. It reports a refusal when asked again
// straight after an OK.
TEST_F(PageInteractionTest, CredentialsDialogAsksWithTheServersWords) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(TFormIdentityAuth::PromptText("Staff", "intranet.test", 8080),
              QStringLiteral("位于 Staff 的服务器 intranet.test:8080 要求用户和密码。"));
    TEngineView* view = w->Tabs().CurrentTab()->Shown();
    QString prompt;
    // Asked again at once after an answer, the server refused it: the box says so and keeps
    // the user name; after a cancel it asks afresh.
    const std::vector<std::pair<bool, bool>> rounds = {
        {true, false}, {true, true}, {false, true}, {true, false}};
    for (const auto& [ok, refused] : rounds) {
        // The pair members are copied into init-captures because structured bindings cannot be
        // captured directly under C++17.
        WhenModal([&, ok = ok, refused = refused](QWidget* dialog) {
            auto* form = static_cast<TFormIdentityAuth*>(dialog);
            EXPECT_EQ(form->LabelRefused->isVisibleTo(form), refused);
            EXPECT_EQ(form->bsSkinEditUserName->text(), refused ? "admin" : "");
            EXPECT_TRUE(form->bsSkinPasswordEdit->text().isEmpty());
            if (refused) SaveShot(form->grab().toImage(), "sign_in_refused.png");
            prompt = dialog->findChild<QLabel*>("LabelPrompt")->text();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("身份认证"));
            dialog->findChild<QLineEdit*>("bsSkinEditUserName")->setText("admin");
            dialog->findChild<QLineEdit*>("bsSkinPasswordEdit")->setText("s3cret");
            ClickButton(dialog, ok ? QStringLiteral("确定") : QStringLiteral("取消"));
        });
        std::string user;
        std::string password;
        // On cancel the call returns false and leaves user and password empty.
        const bool answered =
            view->OnAuthRequired({"intranet.test", 8080, "Staff"}, user, password);
        EXPECT_EQ(answered, ok);
        EXPECT_EQ(user, ok ? "admin" : "");
        EXPECT_EQ(password, ok ? "s3cret" : "");
        EXPECT_EQ(prompt,
                  QStringLiteral("位于 Staff 的服务器 intranet.test:8080 要求用户和密码。"));
    }
}

// Engine 0 closes its tab without asking; engine 1 asks first, unless a script opened the page.
TEST_F(PageInteractionTest, PagesThatCloseThemselves) {
    auto w = Start();
    w->NavigateCurrent("http://stays.test/");
    w->OpenInNewTab("http://chromium.test/", 0);
    ASSERT_TRUE(Settled(*w));
    // Chromium: the tab goes without a question.
    w->Tabs().CurrentTab()->Shown()->OnCloseRequested();
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 3; }));

    // The compatibility engine asks first for a page the user opened.
    w->OpenInNewTab("http://ie.test/", 1);
    ASSERT_TRUE(Settled(*w));
    TEngineView* ie = w->Tabs().CurrentTab()->Shown();
    QString question;
    WhenModal([&](QWidget* box) {
        question = qobject_cast<QMessageBox*>(box)->text();
        ClickButton(box, QStringLiteral("否"));
    });
    ie->OnCloseRequested();
    // The answer "否" changes nothing, so a fixed wait stands in for a condition to poll.
    QTest::qWait(400);
    EXPECT_EQ(question, QStringLiteral("您查看的网页正在试图关闭窗口。\r\n\r\n是否关闭此窗口?"));
    ASSERT_EQ(w->Tabs().PageCount(), 4);
    WhenModal([](QWidget* box) { ClickButton(box, QStringLiteral("是")); });
    ie->OnCloseRequested();
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 3; }));

    // One that a script opened closes at once.
    w->OpenInNewTab("http://ie.test/", 1);
    ASSERT_TRUE(Settled(*w));
    TEngineView* popup = w->Tabs().CurrentTab()->Shown()->OnNewWindow(Script());
    ASSERT_NE(popup, nullptr);
    // Marks the engine-1 popup as script-opened; its close request then needs no question.
    static_cast<TScriptedEngine*>(popup)->openedByScript = true;
    ASSERT_EQ(w->Tabs().PageCount(), 5);
    popup->OnCloseRequested();
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 4; }));
}

// Menu ids depend on the context data and engine. In these id lists 0 marks a separator.
TEST(TPageMenu, ItemsFollowWhatLiesUnderTheClick) {
    const auto ids = [](const TContextMenuData& data, bool chromium = true) {
        std::vector<int> list;
        for (const auto& item : TPageMenu::Items(data, {chromium, true, false}))
            list.push_back(item.id);
        return list;
    };
    using M = TPageMenu;
    const std::vector<int> page = {M::kSelectAll, 0, M::kBack,     M::kForward,
                                   M::kReload,    0, M::kSavePage, M::kViewSource,
                                   M::kInspect};
    // An empty context gives the page-only list, which ends with kInspect on this engine.
    EXPECT_EQ(ids({}), page);
    TContextMenuData linkedImage;
    linkedImage.linkUrl = "http://a.test/";
    linkedImage.imageUrl = "http://a.test/i.png";
    // Link items, then image items, each group closed by a separator, then the page list.
    std::vector<int> expected = {M::kOpenLinkInNewTab,  M::kCopyLinkUrl,  M::kSaveLink,  0,
                                 M::kOpenImageInNewTab, M::kCopyImageUrl, M::kSaveImage, 0};
    expected.insert(expected.end(), page.begin(), page.end());
    EXPECT_EQ(ids(linkedImage), expected);
    TContextMenuData field;
    field.editable = true;
    // On the other engine, an editable field adds cut, copy and paste in front, and kInspect is
    // absent at the end.
    EXPECT_EQ(ids(field, false),
              (std::vector<int>{M::kCut, M::kCopy, M::kPaste, M::kSelectAll, 0, M::kBack,
                                M::kForward, M::kReload, 0, M::kSavePage, M::kViewSource}));
    TContextMenuData selection;
    selection.selectedText = "字";
    EXPECT_EQ(ids(selection).front(), M::kCopy);
    // Cut and copy wait for a selection; back and forward for history.
    const auto items = TPageMenu::Items(field, {true, true, false});
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[0].caption, "剪切");
    EXPECT_TRUE(items[5].enabled);   // 后退(&B)
    EXPECT_FALSE(items[6].enabled);  // 前进(&F)
}

// Each menu command is chosen through WhenMenu and checked against what the scripted view records
// or where it navigates.
TEST_F(PageInteractionTest, PageMenuCommandsActOnThePage) {
    auto w = Start();
    w->NavigateCurrent("http://menu.test/");
    ASSERT_TRUE(Settled(*w));
    auto* view = Shown(*w);
    TContextMenuData data;
    data.linkUrl = "http://menu.test/linked";
    data.imageUrl = "http://menu.test/picture.png";

    WhenMenu(*w, QStringLiteral("复制链接地址"));
    view->OnContextMenu(data);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://menu.test/linked"));

    // The linked page opens as a new tab at index 2, beside the opener, while index 1 stays
    // active.
    WhenMenu(*w, QStringLiteral("在新标签中打开链接"));
    view->OnContextMenu(data);
    ASSERT_TRUE(Settled(*w));
    ASSERT_EQ(w->Tabs().PageCount(), 4);
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 1);  // beside the page, not in front of it
    EXPECT_EQ(w->Tabs().TabById(w->Tabs().Page(2)->Tag)->Shown()->Url(), "http://menu.test/linked");

    WhenMenu(*w, QStringLiteral("全选"));
    view->OnContextMenu(data);
    EXPECT_EQ(view->edits, std::vector<TEditCommand>{TEditCommand::SelectAll});
    WhenMenu(*w, QStringLiteral("图片另存为..."));
    view->OnContextMenu(data);
    EXPECT_EQ(view->saves, std::vector<TSaveTarget>{TSaveTarget::Image});

    // The view-source page is current afterwards, so it is reached through Shown rather than the
    // saved view.
    WhenMenu(*w, QStringLiteral("查看网页源代码(&V)"));
    view->OnContextMenu(data);
    ASSERT_TRUE(Settled(*w));
    EXPECT_EQ(Shown(*w)->Url(), "view-source:http://menu.test/");

    // "审查元素" docks the developer tools of the tab, and closes them the second time.
    w->Tabs().ActivatePage(1);
    WhenMenu(*w, QStringLiteral("审查元素"));
    view->OnContextMenu(data);
    TBrowserTab* tab = w->Tabs().CurrentTab();
    ASSERT_TRUE(tab->DevTools);
    EXPECT_TRUE(tab->DevTools->isVisible());
    // Open tools dock into the tab's sheet at the fixed kDevToolsHeight.
    EXPECT_EQ(tab->Sheet->DockedHeight(), TTabSheet::kDevToolsHeight);
    WhenMenu(*w, QStringLiteral("审查元素"));
    view->OnContextMenu(data);
    EXPECT_FALSE(tab->DevTools);
    // They close with a switch of engine; the compatibility engine has its own.
    w->ToggleDevTools();
    ASSERT_TRUE(tab->DevTools);
    // Switching engine closes the open tools; toggling then opens them again for the engine now in
    // use.
    w->SwitchEngine();
    EXPECT_FALSE(tab->DevTools);
    w->ToggleDevTools();
    EXPECT_TRUE(tab->DevTools);
}

// A finished-download message plays the sound only when DownloadSound is on.
TEST_F(PageInteractionTest, AFinishedDownloadPlaysTheSoundWhenTheOptionSaysSo) {
    auto w = Start();
    ASSERT_TRUE(Settled(*w));
    TFinishedSound& sound = w->Services().Downloads()->Sound();
    EXPECT_TRUE(QFile::exists(sound.Source())) << sound.Source().toStdString();
    QStringList played;
    // A recording player replaces real playback, so `played` lists each file passed to it.
    sound.Player = [&](const QString& file) { played << file; };
    TQtMessageTarget target(w.get());
    for (const bool on : {true, false}) {
        w->Services().Config()->DownloadSound = on;
        const int before = sound.Plays();
        // Posted like a window message, so the check waits briefly for it to be handled.
        target.PostWith(WM_DOWNLOAD_FINISHED, TDownloadInfo{"/tmp/a.zip", "http://d.test/a.zip", 1,
                                                            1, TDownloadInfo::kFinished, ""});
        QTest::qWait(50);
        EXPECT_EQ(sound.Plays(), before + (on ? 1 : 0));
    }
    // One on-round and one off-round: exactly one play, of the sound's own source file.
    EXPECT_EQ(played, QStringList{sound.Source()});
}

// Find requests reach the view as strings of direction, "Aa" for match case, and text.
TEST_F(PageInteractionTest, FindInPageKeepsTheLastRequestAndRepeatsItWithF3) {
    auto w = Start({"http://find.test/"});
    ASSERT_TRUE(Settled(*w));
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    TFormFindWebPage* window = w->FindInPage()->Window();
    ASSERT_NE(window, nullptr);
    // Blanks only: the user is asked for a text.
    window->bsSkinEditText->setText(QStringLiteral("   "));
    QString message;
    WhenModal([&message](QWidget* modal) {
        message = static_cast<QMessageBox*>(modal)->text();
        ClickButton(modal, QStringLiteral("确定"));
    });
    window->bsSkinButtonPrevious->click();
    EXPECT_EQ(message, QStringLiteral("请输入查找的内容！"));
    EXPECT_TRUE(window->bsSkinEditText->text().isEmpty());

    window->bsSkinEditText->setText(QStringLiteral("find"));
    // Entry trace: Enter gives "next:find"; match case plus Previous gives "previous:Aa:find";
    // Next with "melon" gives "next:Aa:melon"; then F3 and Shift+F3 repeat that last request.
    QTest::keyClick(window->bsSkinEditText, Qt::Key_Return);  // Enter searches forward
    window->bsSkinCheckRadioBoxMatchCase->setChecked(true);
    window->bsSkinButtonPrevious->click();
    EXPECT_TRUE(window->LabelResult->text().isEmpty());  // the page holds it
    window->bsSkinEditText->setText(QStringLiteral("melon"));
    window->bsSkinButtonNext->click();
    // "找不到" appears only when nothing is found; a hit leaves the label empty.
    EXPECT_EQ(window->LabelResult->text(), QStringLiteral("找不到"));
    // F3 and Shift+F3 repeat the last request from the main window.
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F3);
    QTest::keyClick(w.get(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Shown(*w)->finds,
              (std::vector<std::string>{"next:find", "previous:Aa:find", "next:Aa:melon",
                                        "next:Aa:melon", "previous:Aa:melon"}));
    // One window at most; Esc closes it and clears the marks; it opens again with the text.
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    // A second Ctrl+F returns the window that is already open.
    EXPECT_EQ(w->FindInPage()->Window(), window);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] {
        // Deferred deletions are flushed by hand each round, so a window released through
        // deleteLater is gone before Window() is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w->FindInPage()->Window();
    }));
    EXPECT_EQ(Shown(*w)->finds.back(), "stop");
    w->FindInPage()->Open();
    // The reopened window starts with the last searched text.
    EXPECT_EQ(w->FindInPage()->Window()->bsSkinEditText->text(), QStringLiteral("melon"));
}

// The About box shows the version label, and its link opens a download page built from the given
// service address.
TEST(AboutWindowTest, ShowsTheVersionAndOpensTheDownloadPage) {
    QPixmap logo(64, 64);
    logo.fill(Qt::blue);
    TFormAbout about(nullptr, logo, QStringLiteral("http://service.test/"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于Quillmere"));
    EXPECT_EQ(about.bsSkinLabelVersion->text(), QStringLiteral("版本号 V1.0"));
    EXPECT_EQ(about.LabelCompany->text(), QStringLiteral("Hollin"));
    about.show();
    SaveShot(&about, "about.png");
    QString opened;
    // Records the address in place of opening it.
    about.OpenUrl = [&opened](const QString& url) { opened = url; };
    emit about.bsSkinLinkLabel->linkActivated(QStringLiteral("site"));
    // The service base passed in plus a fixed path; the box hides after opening it.
    EXPECT_EQ(opened, QStringLiteral("http://service.test/home/index.php?s=/Index/down1"));
    EXPECT_FALSE(about.isVisible());
}
