// The built installer and uninstaller as a user runs them, in a fresh home under Xvfb: a silent
// install into a folder with a space and Chinese characters, its entries, the installed browser
// showing a local page in both engines, the uninstall, the window flow driven through the X
// server, and the desktop's own tools (xdg-mime, xdg-settings, gio, xdg-open) before and
// after.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QProcess>
#include <QStringList>
#include <mutex>

#include "InstallRecord.h"
#include "common/FileUtils.h"
#include "common/UrlUtils.h"
#include "support/TTempHome.h"
#include "support/TTestHttpServer.h"
#include "support/UiTestHelpers.h"

namespace {

const QString kInstaller = QStringLiteral(SKR_PROGRAM_DIR "Drumlin");

class InstallE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Routes().Get("/installed",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                std::lock_guard<std::mutex> guard(lock);
                                agents.push_back(req.get_header_value("User-Agent"));
                                res.set_content(
                                    "<html><head><meta charset=utf-8><title>装好了</title></head>"
                                    "<body>装好了</body></html>",
                                    "text/html; charset=utf-8");
                            });
        server.Start();
        folder = home.dir.File("我的 程序/Quillmere/");
    }
    void TearDown() override { StopBrowsers(); }

    // Runs a program to its end (at most timeoutMs) and returns its exit code.
    static int Run(const QString& program, const QStringList& args, int timeoutMs = 120000) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    bool BrowserRuns() {
        return Run(QStringLiteral("pgrep"), {QStringLiteral("-f"), Browser()}) == 0;
    }
    void StopBrowsers() {
        Run(QStringLiteral("pkill"), {QStringLiteral("-f"), Browser()});
        WaitUntil([this] { return !BrowserRuns(); }, 10000);
    }
    QString Browser() const { return QString::fromStdString(folder + "Skerrow1"); }
    // How many requests for the page came from an engine whose user agent holds this.
    int Requests(const std::string& engine) {
        std::lock_guard<std::mutex> guard(lock);
        int count = 0;
        for (const auto& agent : agents) count += agent.find(engine) != std::string::npos;
        return count;
    }
    // The program of a desktop entry's Exec line, started with the address as %u.
    static bool StartFromEntry(const std::string& entry, const std::string& url) {
        const size_t exec = entry.find("Exec=\"");
        const size_t end = entry.find('"', exec + 6);
        if (exec == std::string::npos || end == std::string::npos) return false;
        return QProcess::startDetached(
            QString::fromStdString(entry.substr(exec + 6, end - exec - 6)),
            {QString::fromStdString(url)});
    }
    std::string Data(const std::string& name) const { return home.dir.File("data/" + name); }

    TTempHome home;
    std::mutex lock;
    std::vector<std::string> agents;
    TTestHttpServer server;
    std::string folder;
};

}  // namespace

TEST_F(InstallE2eTest, SilentInstallRunsTheBrowserInBothEnginesAndUninstallsCleanly) {
    // What was there before: another application's entry, a file on the desktop.
    ForceDirectories(Data("applications"));
    home.dir.WriteFile("data/applications/editor.desktop",
                       "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    ForceDirectories(home.dir.File("home/Desktop"));
    home.dir.WriteFile("home/Desktop/todo.txt", "mine");

    ASSERT_EQ(Run(kInstaller, {QStringLiteral("s"), QString::fromStdString(folder)}), 0);
    for (const char* file : {"Skerrow1", "Fallowby", "Skerrow1WebKit", "dat/data.dat",
                             "res/finished.wav", "skerrow1.conf"})
        EXPECT_TRUE(FileExists(folder + file)) << file;
    const std::string entry = Data("applications/marlowind.desktop");
    for (const std::string& desktopFile : {entry, Data("applications/marlowind-uninstall.desktop"),
                                           home.dir.File("home/Desktop/Quillmere.desktop")}) {
        ASSERT_TRUE(FileExists(desktopFile)) << desktopFile;
        EXPECT_EQ(
            Run(QStringLiteral("desktop-file-validate"), {QString::fromStdString(desktopFile)}), 0)
            << desktopFile;
    }
    const std::string mimeapps = home.dir.ReadFile("config/mimeapps.list");
    EXPECT_NE(mimeapps.find("x-scheme-handler/http=marlowind.desktop"), std::string::npos);
    EXPECT_NE(mimeapps.find("x-scheme-handler/https=marlowind.desktop"), std::string::npos);

    // The installer started the installed browser.
    EXPECT_TRUE(WaitUntil([this] { return BrowserRuns(); }, 20000));
    StopBrowsers();

    // Started again from the start-menu entry, it shows a local page in Chromium…
    const std::string page = server.Url("/installed");
    ASSERT_TRUE(StartFromEntry(home.dir.ReadFile("data/applications/marlowind.desktop"), page));
    EXPECT_TRUE(WaitUntil([this] { return Requests("Chrome/") > 0; }, 60000));
    StopBrowsers();
    // …and, with the site set to the compatibility engine in its store, in that engine.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Data("Marlowind/dat/data.dat").c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO wb_domain_kernel(domain, kernel) VALUES('" +
                            GetUrlHost(page) + "', 1)";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(StartFromEntry(home.dir.ReadFile("data/applications/marlowind.desktop"), page));
    EXPECT_TRUE(WaitUntil(
        [this] {
            std::lock_guard<std::mutex> guard(lock);
            for (const auto& agent : agents)
                if (agent.find("AppleWebKit") != std::string::npos &&
                    agent.find("Chrome/") == std::string::npos)
                    return true;
            return false;
        },
        60000));
    StopBrowsers();

    // Fallowby s: everything the install made is gone, nothing else.
    ASSERT_EQ(Run(QString::fromStdString(folder + "Fallowby"), {QStringLiteral("s")}), 0);
    for (const std::string& gone :
         {folder + "Skerrow1", folder + "dat/data.dat", folder + TInstallRecord::kFileName, entry,
          Data("applications/marlowind-uninstall.desktop"),
          home.dir.File("home/Desktop/Quillmere.desktop"),
          Data("icons/hicolor/scalable/apps/marlowind.svg")})
        EXPECT_FALSE(FileExists(gone)) << gone;
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_EQ(home.dir.ReadFile("config/mimeapps.list").find("marlowind"), std::string::npos);
    EXPECT_TRUE(FileExists(Data("applications/editor.desktop")));
    EXPECT_EQ(home.dir.ReadFile("home/Desktop/todo.txt"), "mine");
    // The user's data stays unless asked for.
    EXPECT_TRUE(FileExists(Data("Marlowind/dat/data.dat")));
}

TEST_F(InstallE2eTest, TheWindowAsksForTheLicenceThenInstalls) {
    QProcess installer;
    installer.start(kInstaller, {QString::fromStdString(folder)});
    ASSERT_TRUE(installer.waitForStarted());
    const auto xdotool = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().section('\n', 0, 0);
    };
    QString window;
    ASSERT_TRUE(WaitUntil(
        [&] {
            window = xdotool({"search", "--name", "^Quillmere安装$"});
            return !window.isEmpty();
        },
        20000));
    WaitUntil([] { return false; }, 1500);  // the payload copied out: "一键安装"
    const auto click = [&](int x, int y) {
        xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click",
                 "1"});
    };
    // A message box of the installer is answered with Enter, which keys reach once the box
    // is mapped and has the focus; false when none came.
    const auto answerBox = [&] {
        QString box;
        if (!WaitUntil(
                [&] {
                    box = xdotool({"search", "--name", "^Quillmere$"});
                    return !box.isEmpty();
                },
                10000))
            return false;
        return WaitUntil([&] {
            xdotool({"key", "--window", box, "Return"});
            return xdotool({"search", "--name", "^Quillmere$"}).isEmpty();
        });
    };
    click(32, 362);   // untick "阅读并接受"
    click(250, 234);  // "一键安装"
    ASSERT_TRUE(answerBox()) << "no message about the licence";
    EXPECT_FALSE(DirectoryExists(folder));
    click(32, 362);   // tick it again
    click(250, 234);  // "一键安装"
    // Before the desktop's default browser changes, the user is asked; Enter says yes.
    ASSERT_TRUE(answerBox()) << "no question about the default browser";
    ASSERT_TRUE(installer.waitForFinished(120000));
    EXPECT_EQ(installer.exitCode(), 0);
    EXPECT_TRUE(FileExists(folder + "Skerrow1"));
    EXPECT_TRUE(FileExists(Data("applications/marlowind.desktop")));
    EXPECT_NE(home.dir.ReadFile("config/mimeapps.list").find("x-scheme-handler/http=marlowind"),
              std::string::npos);
}

TEST_F(InstallE2eTest, TheDesktopsOwnToolsOpenAddressesInTheBrowserUntilItIsUninstalled) {
    // The user's browser before: a desktop entry of its own, named the default.
    ForceDirectories(Data("applications"));
    home.dir.WriteFile("data/applications/other-browser.desktop",
                       "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %u\n"
                       "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    ForceDirectories(home.dir.File("config"));
    home.dir.WriteFile("config/mimeapps.list",
                       "[Default Applications]\nx-scheme-handler/http=other-browser.desktop\n"
                       "x-scheme-handler/https=other-browser.desktop\n");
    const auto output = [](const QString& program, const QStringList& args) {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
    };
    const QStringList queryHttp = {"query", "default", "x-scheme-handler/http"};

    // Where the desktop's tools find the program by its plain path (no spaces here).
    folder = home.dir.File("apps/Quillmere/");
    ASSERT_EQ(Run(kInstaller, {QStringLiteral("s"), QString::fromStdString(folder)}), 0);
    EXPECT_TRUE(WaitUntil([this] { return BrowserRuns(); }, 20000));
    StopBrowsers();
    EXPECT_EQ(output("xdg-mime", queryHttp), "marlowind.desktop");
    EXPECT_EQ(output("xdg-settings", {"get", "default-web-browser"}), "marlowind.desktop");
    const std::string gio = output("gio", {"mime", "x-scheme-handler/https"});
    EXPECT_NE(gio.substr(0, gio.find('\n')).find("marlowind.desktop"), std::string::npos) << gio;

    // A link opened by another program reaches this browser.
    QProcess::startDetached(QStringLiteral("xdg-open"),
                            {QString::fromStdString(server.Url("/installed"))});
    EXPECT_TRUE(WaitUntil([this] { return Requests("Chrome/") > 0; }, 60000));
    StopBrowsers();

    // Uninstalled, the user's browser is the default again.
    ASSERT_EQ(Run(QString::fromStdString(folder + "Fallowby"), {QStringLiteral("s")}), 0);
    EXPECT_EQ(output("xdg-mime", queryHttp), "other-browser.desktop");
    const std::string mimeapps = home.dir.ReadFile("config/mimeapps.list");
    EXPECT_NE(mimeapps.find("x-scheme-handler/https=other-browser.desktop"), std::string::npos)
        << mimeapps;
    EXPECT_EQ(mimeapps.find("marlowind"), std::string::npos) << mimeapps;
}
