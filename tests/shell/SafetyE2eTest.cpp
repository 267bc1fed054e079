// What a web page, a local file or a stored favorite must never reach, in both real engines.
#include <QMessageBox>
#include <algorithm>
#include <fstream>

#include "E2eFixture.h"
#include "shell/chrome/TFavoritesCommands.h"
#include "store/TDb.h"
#include "store/TFavorites.h"

namespace {

class SafetyE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {
protected:
    void AddRoutes(httplib::Server& r) override {
        r.Get("/counted", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><head><meta charset=\"utf-8\"><title>计数页面</title>"
                "<link rel=\"icon\" href=\"/counted-icon.ico\"></head><body>一次</body></html>",
                "text/html");
        });
        r.Get("/counted-icon.ico", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("\0\0\1\0\1\0\x10\x10", 8), "image/x-icon");
        });
    }
    int Count(const std::string& path) {
        const auto paths = Served();
        return static_cast<int>(std::count(paths.begin(), paths.end(), path));
    }
    // The requests of the browser's own icon fetcher, which Served leaves out.
    std::vector<std::string> IconFetches() {
        std::lock_guard<std::mutex> guard(servedLock);
        return iconFetches;
    }
    void SetUp() override {
        server.Routes().set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response&) {
                if (IconFetcher(req)) {
                    std::lock_guard<std::mutex> guard(servedLock);
                    iconFetches.push_back(req.path);
                }
                return httplib::Server::HandlerResponse::Unhandled;
            });
        ShellE2eTest::SetUp();
    }
    std::vector<std::string> iconFetches;
};

}  // namespace

// A page opened from disk shows its own picture, but its scripts read no file: not a sibling,
// not one named by its full path, neither at once nor later.
TEST_P(SafetyE2eTest, ALocalPageReadsNoOtherFile) {
    const std::string folder = profileDir.Path() + "local/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::ofstream(folder + "secret.txt") << "TOPSECRET";
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "pic.png")));
    std::ofstream(folder + "probe.html")
        << "<html><head><title>probe</title></head><body><img src=\"pic.png\"><script>"
           "var got=[];function read(u,sync){try{var x=new XMLHttpRequest();"
           "x.onload=function(){if(x.responseText.indexOf('TOPSECRET')>=0)got.push(u);};"
           "x.open('GET',u,!sync);x.send();if(sync&&x.responseText.indexOf('TOPSECRET')>=0)"
           "got.push(u);}catch(e){}}"
           "read('secret.txt',true);read('secret.txt',false);"
           "read('file://" +
               folder +
               "secret.txt',true);"
               "try{fetch('secret.txt').then(function(r){return r.text();}).then(function(t){"
               "if(t.indexOf('TOPSECRET')>=0)got.push('fetch');});}catch(e){}"
               "setTimeout(function(){var i=document.images[0];document.title='read:'+"
               "(got.length?got.join(','):'nothing')+' picture:'+(i.naturalWidth>0);},800);"
               "</script></body></html>";
    auto w = Start();
    w->OpenInNewTab("file://" + folder + "probe.html", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("read:nothing picture:true")))
        << w->windowTitle().toStdString();
}

// The browser's own start page is served by the browser, not read from a file, and shows in
// both engines without the network.
TEST_P(SafetyE2eTest, TheOfflineStartPageShowsInBothEnginesUnderTheBrowsersOwnScheme) {
    auto w = Start();
    const std::string start = w->Services().Answers().startPageUrl;
    ASSERT_EQ(start.rfind("skerrow://", 0), 0u) << start;
    w->OpenInNewTab(start, GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("新标签页"))) << w->windowTitle().toStdString();
    EXPECT_EQ(w->Tabs().CurrentTab()->Kernel, GetParam());
    // A name outside the pages folder is nothing.
    w->OpenInNewTab("skerrow://pages/..%2Fdat%2Fdata.dat", GetParam());
    WaitUntil([] { return false; }, 800);
    EXPECT_NE(w->windowTitle(), QStringLiteral("新标签页 - Quillmere 1.0"));
}

// A favorite whose address hides a script behind a space the engines trim (planted in the
// table by an older import or by hand) is refused when clicked, in the tab of either engine.
TEST_P(SafetyE2eTest, AStoredScriptFavoriteNeverRuns) {
    {
        TDb db;
        TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile").Prepare();
        ASSERT_TRUE(db.Open(DatabasePath()));
        TFavorites favorites(db);
        ASSERT_TRUE(favorites.Add("恶意", "\xC2\xA0javascript:document.title='ran'", "1"));
        ASSERT_TRUE(favorites.Add("数据",
                                  "\xE3\x80\x80"
                                  "data:text/html,<title>ran</title>",
                                  "2"));
    }
    auto w = Start();
    w->OpenInNewTab(base + "/a", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    for (const char* planted : {"\xC2\xA0javascript:document.title='ran'",
                                "\xE3\x80\x80"
                                "data:text/html,<title>ran</title>"}) {
        QString told;
        WhenModal([&told](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) told = box->text();
            modal->close();
        });
        const int pages = w->Tabs().PageCount();
        w->Favorites()->OpenFavorite(planted);
        ASSERT_TRUE(WaitUntil([&] { return !told.isEmpty(); })) << planted;
        EXPECT_TRUE(told.contains(QStringLiteral("不能打开"))) << told.toStdString();
        WaitUntil([] { return false; }, 500);
        EXPECT_EQ(w->Tabs().PageCount(), pages);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("页面甲 - Quillmere 1.0"));
    }
    // Nothing was deleted: the user can see and remove them in the manager.
    EXPECT_EQ(Rows("SELECT fav_url FROM wb_fav").size(), 2u);
}

// One page view costs one request for the page, and the icon the engine names costs at most
// one more; the browser never reads the page again on its own.
TEST_P(SafetyE2eTest, OnePageViewIsOneRequest) {
    auto w = Start();
    w->OpenInNewTab(base + "/counted", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("计数页面")));
    ASSERT_TRUE(WaitUntil([&] { return !IconFetches().empty(); }, 10000));
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(Count("/counted"), 1);
    EXPECT_EQ(IconFetches(), std::vector<std::string>{"/counted-icon.ico"});
}

INSTANTIATE_TEST_SUITE_P(BothEngines, SafetyE2eTest, ::testing::Values(0, 1), EngineName);
