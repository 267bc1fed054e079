// Pages that declare no character set read right in both real engines.
#include <QAction>
#include <QMenu>
#include <QTextCodec>
#include <algorithm>

#include "E2eFixture.h"
#include "shell/page/TPageEncoding.h"

namespace {

std::string Encoded(const char* codec, const std::string& utf8) {
    return QTextCodec::codecForName(codec)->fromUnicode(QString::fromStdString(utf8)).toStdString();
}

std::string Undeclared(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body><p>" + body + "</p></body></html>";
}

class EncodingE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {
protected:
    // UTF-8 read as GBK: the start is plain GBK characters, the rest depends on the engine's
    // mapping of the pairs GBK leaves unassigned.
    static bool TitleStarts(TFormMain& w, const QString& start) {
        return WaitUntil([&] { return w.windowTitle().startsWith(start); }, 30000);
    }
    void AddRoutes(httplib::Server& r) override {
        r.Get("/utf8-short", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Undeclared("短页", "你好"), "text/html");
        });
        r.Get("/utf8-long", [](const httplib::Request&, httplib::Response& res) {
            std::string body;
            for (int i = 0; i < 400; ++i) body += "这是一段很长的中文文字，用来测试编码。";
            res.set_content(Undeclared("长的统一码页面", body), "text/html");
        });
        r.Get("/gbk", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                Encoded("GBK", Undeclared("国标编码的页面", "这一页没有声明字符集，用国标编码。")),
                "text/html");
        });
        // Declared in the page as GBK: read as it says, never fetched again.
        r.Get("/declared", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Encoded("GBK",
                                    "<html><head><meta charset=\"gbk\"><title>声明了字符集"
                                    "</title></head><body>有声明</body></html>"),
                            "text/html");
        });
        // Declared by the server only: the engine reads it right, the browser leaves it be.
        r.Get("/header", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Undeclared("响应头声明的页面", "有声明"), "text/html; charset=utf-8");
        });
        // GBK bytes that claim to be UTF-8, in the page and from the server.
        const std::string lying = Encoded(
            "GBK", "<html><head><meta charset=\"utf-8\"><title>声明错了的页面</title></head>"
                   "<body><p>这一页的字符集声明是错的。</p></body></html>");
        r.Get("/lying-meta", [lying](const httplib::Request&, httplib::Response& res) {
            res.set_content(lying, "text/html");
        });
        r.Get("/lying-header", [lying](const httplib::Request&, httplib::Response& res) {
            res.set_content(lying, "text/html; charset=utf-8");
        });
        r.Get("/big5", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                Encoded("Big5",
                        Undeclared(
                            "繁體中文網頁",
                            "這個網頁沒有宣告字元集，使用大五碼編寫，內容是繁體中文的說明文字。")),
                "text/html");
        });
    }
};

}  // namespace

TEST_P(EncodingE2eTest, EachPageShowsItsTitleWhateverItsCharacterSet) {
    auto w = Start();
    for (auto [path, title] :
         std::vector<std::pair<const char*, const char*>>{{"/utf8-short", "短页"},
                                                          {"/utf8-long", "长的统一码页面"},
                                                          {"/gbk", "国标编码的页面"},
                                                          {"/big5", "繁體中文網頁"},
                                                          {"/declared", "声明了字符集"},
                                                          {"/header", "响应头声明的页面"}}) {
        w->OpenInNewTab(base + path, GetParam());
        EXPECT_TRUE(TitleIs(*w, QString::fromUtf8(title)))
            << path << ": " << w->windowTitle().toStdString();
    }
    // The pages that declare their set were read once, by the engine alone.
    const std::vector<std::string> paths = Served();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/declared"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/header"), 1);
    // An undeclared page is read again at most once, and loaded again only when it was read
    // in the wrong set: never more than the load, one re-read and one reload.
    for (const char* p : {"/utf8-short", "/utf8-long", "/big5"})
        EXPECT_LE(std::count(paths.begin(), paths.end(), p), 3) << p;
    EXPECT_LE(std::count(paths.begin(), paths.end(), "/gbk"), 2);
}

TEST_P(EncodingE2eTest, TheMenuReadsTheTabsPageInTheChosenSet) {
    auto w = Start();
    w->OpenInNewTab(base + "/utf8-short", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("短页")));
    QMenu* menu = w->PageEncoding()->Menu();
    const auto choose = [&](const char* name) {
        menu->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    };
    // The UTF-8 bytes read as GBK: the title the page had without the browser's detection.
    choose("NPopEncodingGbk");
    ASSERT_TRUE(TitleStarts(*w, QStringLiteral("鐭"))) << w->windowTitle().toStdString();
    menu->popup(w->mapToGlobal(QPoint(300, 120)));
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    if (GetParam() == 0) SaveShot(menu->grab().toImage(), "encoding_menu.png");
    menu->hide();
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("NPopEncodingGbk"))->isChecked());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("NPopEncodingAuto"))->isChecked());
    // The choice holds for the tab's next undeclared page.
    w->NavigateCurrent(base + "/utf8-long");
    ASSERT_TRUE(TitleStarts(*w, QStringLiteral("闀跨殑"))) << w->windowTitle().toStdString();
    choose("NPopEncodingUtf8");
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("长的统一码页面"))) << w->windowTitle().toStdString();
    choose("NPopEncodingGbk");
    ASSERT_TRUE(TitleStarts(*w, QStringLiteral("闀跨殑")));
    // Back to detection: the page reads right again.
    choose("NPopEncodingAuto");
    EXPECT_TRUE(TitleIs(*w, QStringLiteral("长的统一码页面"))) << w->windowTitle().toStdString();
}

TEST_P(EncodingE2eTest, TheMenuOverridesAWrongDeclaration) {
    auto w = Start();
    QMenu* menu = w->PageEncoding()->Menu();
    const auto choose = [&](const char* name) {
        menu->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    };
    for (const char* path : {"/lying-meta", "/lying-header"}) {
        w->OpenInNewTab(base + path, GetParam());
        ASSERT_TRUE(WaitUntil([&] { return w->Tabs().CurrentTab()->Loaded == 1; }, 30000)) << path;
        // Garbled, as declared.
        EXPECT_NE(w->windowTitle(), QStringLiteral("声明错了的页面 - Quillmere 1.0")) << path;
        choose("NPopEncodingGbk");
        EXPECT_TRUE(TitleIs(*w, QStringLiteral("声明错了的页面")))
            << path << ": " << w->windowTitle().toStdString();
        EXPECT_EQ(w->Tabs().CurrentTab()->Shown()->Url(), base + path);  // the same page, read anew
        if (GetParam() == 0 && std::string(path) == "/lying-header")
            SaveShot(w->grab().toImage(), "encoding_override.png");
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, EncodingE2eTest, ::testing::Values(0, 1), EngineName);
