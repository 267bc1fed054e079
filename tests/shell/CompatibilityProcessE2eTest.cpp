// The compatibility engine's pages in processes of their own, with the real program parts:
// a hostile page takes only its own tab, a process that dies or hangs leaves a notice and comes
// back, its sandbox holds none of the user's files, and keys and clicks go where a user
// expects, through the X server under a window manager.
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "E2eFixture.h"
#include "XInput.h"
#include "engines/embed/TForeignView.h"
#include "shell/TFrameBrowser1.h"
#include "support/TWindowManager.h"

namespace {

// The compatibility-engine processes this test program started (directly or in a sandbox).
std::vector<pid_t> EngineProcesses() {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        if (command != "Skerrow1WebKit") continue;
        // Up the parents to this program.
        for (pid_t pid = std::stoi(name); pid > 1;) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            std::string line;
            pid_t parent = 0;
            while (std::getline(status, line))
                if (line.rfind("PPid:", 0) == 0) parent = std::stoi(line.substr(5));
            if (parent == getpid()) {
                found.push_back(std::stoi(name));
                break;
            }
            pid = parent;
        }
    }
    return found;
}

TForeignView* ForeignOf(TFormMain& w) {
    TEngineView* view = w.Tabs().CurrentTab() ? w.Tabs().CurrentTab()->Shown() : nullptr;
    return view ? dynamic_cast<TForeignView*>(view->Widget()) : nullptr;
}

QString NoticeTitle(TFormMain& w) {
    TForeignView* view = ForeignOf(w);
    if (!view || !view->NoticeShown()) return {};
    return view->findChild<QLabel*>(QStringLiteral("PageNoticeTitle"))->text();
}

QPushButton* NoticeButton(TFormMain& w, const char* name) {
    TForeignView* view = ForeignOf(w);
    return view ? view->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

// What the screen shows, pages of other processes included.
void SaveScreen(const QString& name) {
    SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), name);
}

class CompatibilityProcessE2eTest : public ShellE2eTest {
protected:
    void AddRoutes(httplib::Server& r) override {
        // Hostile the first time, harmless when loaded again.
        r.Get(R"(/hostile/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string kind = req.matches[1];
            if (hostileServed_.fetch_add(1) > 0)
                return res.set_content(Page("Recovered"), "text/html; charset=utf-8");
            std::string script;
            if (kind == "nested")
                script =
                    "var p=document.body;for(var i=0;i<50000;i++)"
                    "p=p.appendChild(document.createElement('span'));p.textContent='deep';";
            if (kind == "loop") script = "setTimeout(function(){while(true){}},200);";
            if (kind == "bomb")
                script =
                    "try{var a=[];while(true)a.push(new Array(1000000).join('x')+a.length);}"
                    "catch(e){a=null;document.title='survived';}";
            res.set_header("Cache-Control", "no-store");
            res.set_content("<!DOCTYPE html><html><head><title>" + kind +
                                "</title></head><body><script>" + script +
                                "</script></body></html>",
                            "text/html; charset=utf-8");
        });
        // Two fields that name what is typed into them in the title.
        r.Get("/form", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                Page("form",
                     "<input id=\"a\" style=\"width:300px;height:30px\"><br>"
                     "<input id=\"b\" style=\"width:300px;height:30px\"><script>"
                     "function t(){document.title=document.getElementById('a').value+'|'+"
                     "document.getElementById('b').value;}"
                     "document.getElementById('a').oninput=t;"
                     "document.getElementById('b').oninput=t;</script>"),
                "text/html; charset=utf-8");
        });
        r.Get("/probe", [](const httplib::Request& req, httplib::Response& res) {
            // A web page trying to read local files and to list folders, every way it can.
            const std::string home = req.get_param_value("home");
            res.set_content(
                "<!DOCTYPE html><html><head><title>probe</title></head><body><script>"
                "var got=[];function read(u){try{var x=new XMLHttpRequest();x.open('GET',u,false);"
                "x.send();if(x.responseText.length>0)got.push(u);}catch(e){}}"
                "read('file:///etc/hostname');read('file:///etc/');read('file://" +
                    home +
                    "/');"
                    "var f=document.createElement('iframe');f.src='file://" +
                    home +
                    "/';document.body.appendChild(f);"
                    "setTimeout(function(){try{if(f.contentDocument&&"
                    "f.contentDocument.body.innerHTML.length>0)got.push('frame');}catch(e){}"
                    "document.title='read:'+(got.length?got.join(','):'nothing');},800);"
                    "</script></body></html>",
                "text/html; charset=utf-8");
        });
    }
    // Opens the address in a new compatibility tab and waits for its page's title.
    void OpenIe(TFormMain& w, const std::string& path, const QString& title) {
        w.OpenInNewTab(base + path, 1);
        ASSERT_TRUE(TitleIs(w, title)) << path << " " << w.windowTitle().toStdString();
    }

    std::atomic<int> hostileServed_{0};
};

}  // namespace

TEST_F(CompatibilityProcessE2eTest, AHostilePageTakesOnlyItsOwnTabAndComesBackOnReload) {
    auto w = Start();
    const struct {
        const char* kind;
        const char* notice;  // what its tab shows
        const char* button;  // what brings it back
    } cases[] = {
        {"nested", "此网页已崩溃", "PageReload"},
        {"loop", "此网页无响应", "PageKillAndReload"},
        {"bomb", "此网页已崩溃", "PageReload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        hostileServed_ = 0;
        OpenIe(*w, "/a", QStringLiteral("页面甲"));
        const int other = w->Tabs().ActivePageIndex();
        w->OpenInNewTab(base + "/hostile/" + c.kind, 1);
        const int hostile = w->Tabs().ActivePageIndex();
        // A page that ate its memory up to the cap either ends its process or survives the
        // failed allocation; either way only its own tab is concerned.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return NoticeTitle(*w) == QString::fromUtf8(c.notice) ||
                       w->windowTitle().startsWith(QStringLiteral("survived"));
            },
            60000))
            << w->windowTitle().toStdString();
        if (!NoticeTitle(*w).isEmpty())
            SaveScreen(QStringLiteral("compatibility_notice_%1.png").arg(c.kind));

        // The browser and its other tab go on.
        w->Tabs().ActivatePage(other);
        w->NavigateCurrent(base + "/b");
        ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));

        w->Tabs().ActivatePage(hostile);
        if (QPushButton* button = NoticeButton(*w, c.button); button && button->isVisible()) {
            button->click();
        } else {
            w->Frame()->bsSkinSpeedButtonRefresh->click();
        }
        EXPECT_TRUE(TitleIs(*w, QStringLiteral("Recovered")));
        EXPECT_TRUE(NoticeTitle(*w).isEmpty());
    }
}

TEST_F(CompatibilityProcessE2eTest, AKilledProcessLeavesItsAddressAndBackListForTheReload) {
    auto w = Start();
    const std::vector<pid_t> before = EngineProcesses();
    // The page goes on to the next by itself, in the same engine.
    OpenIe(*w, "/go-to?u=" + base + "/b", QStringLiteral("Page B"));
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().CurrentTab()->Shown()->CanGoBack(); }));
    // The tab's own process: the one that came with it (a spare may have come since).
    std::vector<pid_t> mine;
    for (pid_t pid : EngineProcesses())
        if (std::find(before.begin(), before.end(), pid) == before.end()) mine.push_back(pid);
    ASSERT_FALSE(mine.empty());
    for (pid_t pid : mine) kill(pid, SIGKILL);

    ASSERT_TRUE(WaitUntil([&] { return NoticeTitle(*w) == QStringLiteral("此网页已崩溃"); }));
    EXPECT_EQ(w->Frame()->EditUrl->text().toStdString(), base + "/b");
    EXPECT_TRUE(w->Tabs().CurrentTab()->Shown()->CanGoBack());
    SaveScreen(QStringLiteral("compatibility_crashed.png"));
    NoticeButton(*w, "PageReload")->click();
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Page B")));
    w->Frame()->bsSkinSpeedButtonBack->click();
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("Leaving")));
}

TEST_F(CompatibilityProcessE2eTest, TheProcessSeesNoneOfTheUsersFilesAndNoOtherProcess) {
    auto w = Start();
    const std::vector<pid_t> before = EngineProcesses();
    OpenIe(*w, "/a", QStringLiteral("页面甲"));
    std::vector<pid_t> mine;
    for (pid_t pid : EngineProcesses())
        if (std::find(before.begin(), before.end(), pid) == before.end()) mine.push_back(pid);
    ASSERT_FALSE(mine.empty());
    const std::string root = "/proc/" + std::to_string(mine[0]) + "/root";
    const std::string profile = profileDir.Path() + "profile/";
    // The profile with its database is not there; its own pages and its cache are.
    EXPECT_FALSE(std::filesystem::exists(root + profile + "dat/data.dat"));
    EXPECT_TRUE(std::filesystem::exists(root + profile + "pages"));
    EXPECT_TRUE(std::filesystem::exists(root + profile + "cache/webkit/cache"));
    EXPECT_FALSE(std::filesystem::exists(root + profile + "cache/webkit/cookies.txt"));
    // The home is empty but for caches and fonts; /tmp holds only the X server's socket.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + home)) {
        const std::string path = entry.path().string().substr(root.size());
        const bool allowed = path.find("/.cache") != std::string::npos ||
                             path.find("/.fonts") != std::string::npos ||
                             path.find("/.config/fontconfig") != std::string::npos ||
                             path.find("/.config/ibus") != std::string::npos ||
                             path.find("/.local/share/fonts") != std::string::npos ||
                             profile.rfind(path, 0) == 0 || path.rfind(profile, 0) == 0;
        EXPECT_TRUE(allowed || entry.is_directory()) << path;
    }
    // Its own processes only, and a cap on its memory.
    std::ifstream status("/proc/" + std::to_string(mine[0]) + "/status");
    std::string line;
    std::string nspid;
    while (std::getline(status, line))
        if (line.rfind("NSpid:", 0) == 0) nspid = line;
    EXPECT_NE(nspid.find_first_of("0123456789"), nspid.find_last_of("0123456789")) << nspid;
    std::ifstream limits("/proc/" + std::to_string(mine[0]) + "/limits");
    std::string data;
    while (std::getline(limits, line))
        if (line.rfind("Max data size", 0) == 0) data = line;
    EXPECT_NE(data.find(std::to_string(2ull << 30)), std::string::npos) << data;

    // A web page reads no local file and lists no folder.
    OpenIe(*w, std::string("/probe?home=") + home, QStringLiteral("read:nothing"));
}

TEST_F(CompatibilityProcessE2eTest, KeysAndClicksGoWhereTheUserPutsThem) {
    TWindowManager manager;
    auto w = Start();
    w->resize(1000, 700);
    w->activateWindow();
    OpenIe(*w, "/form", QStringLiteral("form"));
    TEngineView* view = w->Tabs().CurrentTab()->Shown();
    ASSERT_TRUE(XInput::PageReady(view));
    ASSERT_TRUE(WaitUntil([&] { return w->isActiveWindow(); }));
    QWidget* page = view->Widget();
    // The fields sit at the page's top left (8 pixels of margin, then the heading).
    const QPoint first = [&] {
        for (int y = 60; y < 200; y += 10) {
            XInput::Click(page, QPoint(40, y));
            XInput::Type(QStringLiteral("a"));
            if (WaitUntil([&] { return w->windowTitle().startsWith(QStringLiteral("a|")); }, 1500))
                return QPoint(40, y);
        }
        return QPoint();
    }();
    ASSERT_FALSE(first.isNull()) << "no field took the keys";
    XInput::Keys(QStringLiteral("BackSpace"));
    XInput::Type(QStringLiteral("hello 123"));
    XInput::Keys(QStringLiteral("Tab"));
    XInput::Type(QStringLiteral("xyz"));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("hello 123|xyz")));
    SaveScreen(QStringLiteral("compatibility_typed.png"));

    // Copied in the page, pasted into the address field that Ctrl+L gave the keyboard to,
    // while the pointer stays over the page.
    XInput::Keys(QStringLiteral("ctrl+a ctrl+c ctrl+l"));
    ASSERT_TRUE(WaitUntil([&] { return w->Frame()->EditUrl->hasFocus(); }));
    XInput::Keys(QStringLiteral("ctrl+v"));
    EXPECT_TRUE(WaitUntil([&] { return w->Frame()->EditUrl->text() == QStringLiteral("xyz"); }))
        << w->Frame()->EditUrl->text().toStdString();
    XInput::Type(QStringLiteral("abc"));
    EXPECT_TRUE(WaitUntil([&] { return w->Frame()->EditUrl->text() == QStringLiteral("xyzabc"); }))
        << w->Frame()->EditUrl->text().toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("hello 123|xyz - Quillmere 1.0"));

    // Back into the page: the keys are the page's again, the browser's stay the browser's.
    XInput::Click(page, first);
    XInput::Keys(QStringLiteral("End"));
    XInput::Type(QStringLiteral("!"));
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("hello 123!|xyz")));
    const int pages = w->Tabs().PageCount();
    XInput::Keys(QStringLiteral("ctrl+t"));
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages + 1; }));
    XInput::Keys(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == pages; }));
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("hello 123!|xyz")));
}
