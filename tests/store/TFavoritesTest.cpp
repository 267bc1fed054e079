#include <gtest/gtest.h>

#include <fstream>

#include "common/TextUtils.h"
#include "store/TDb.h"
#include "store/TFavorites.h"
#include "support/FavoriteRows.h"
#include "support/TTempDir.h"

namespace {

class TFavoritesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.Open(dir.CopyShippedDatabase())); }

    std::vector<std::string> Listing() { return FavoriteRows(favorites); }

    TTempDir dir;
    TDb db;
    TFavorites favorites{db};
};

}  // namespace

TEST_F(TFavoritesTest, DisplayOrderIsRankingThenId) {
    ASSERT_TRUE(favorites.Add("late", "http://c/", TFavorites::kUserRanking));
    EXPECT_EQ(db.LastInsertId(), 47);
    ASSERT_TRUE(favorites.Add("second", "http://b/", "2"));
    ASSERT_TRUE(favorites.Add("first", "http://a/", "1"));
    ASSERT_TRUE(favorites.Add("later", "http://d/", TFavorites::kUserRanking));
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"first|http://a/|1", "second|http://b/|2",
                                        "late|http://c/|65535", "later|http://d/|65535"}));
    EXPECT_EQ(favorites.FavList[2].Id, "47");
    EXPECT_FALSE(favorites.Add("bad", "http://e/", "1); DELETE FROM wb_fav; --"));
    EXPECT_EQ(Listing().size(), 4u);
}

TEST_F(TFavoritesTest, WritesByIdAndByAddress) {
    const std::string quoted = "http://o'reilly.example/?q='x'";
    const std::string longTitle(80, 'T');
    ASSERT_TRUE(favorites.Add(longTitle, quoted, "65535"));
    ASSERT_TRUE(favorites.Add("dup", quoted, "65535"));
    ASSERT_TRUE(favorites.Add("other", "http://other/", "65535"));
    EXPECT_TRUE(favorites.UrlExists(quoted));
    EXPECT_EQ(Listing()[0], longTitle + "|" + quoted + "|65535");  // stored whole

    EXPECT_TRUE(favorites.UpdateById(favorites.FavList[2].Id, "renamed", "http://renamed/"));
    EXPECT_TRUE(favorites.UpdateByUrl("Quote's", quoted, "http://new/"));
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"Quote's|http://new/|65535", "Quote's|http://new/|65535",
                                        "renamed|http://renamed/|65535"}));
    EXPECT_TRUE(favorites.DeleteByUrl("http://new/"));  // every favorite with that address
    EXPECT_EQ(Listing().size(), 1u);
    EXPECT_TRUE(favorites.DeleteById(favorites.FavList[0].Id));
    EXPECT_FALSE(favorites.DeleteById("1 OR 1=1"));
    EXPECT_TRUE(Listing().empty());
    EXPECT_FALSE(favorites.UrlExists(quoted));
}

TEST_F(TFavoritesTest, LoadKeepsTheOldListWhenTheQueryFails) {
    ASSERT_TRUE(favorites.Add("a", "http://a/", "1"));
    favorites.Load();
    db.Close();
    favorites.Load();
    EXPECT_EQ(favorites.FavList.size(), 1u);
}

TEST_F(TFavoritesTest, ExportWritesTheBookmarkFileLineByLine) {
    ASSERT_TRUE(favorites.ExportToFile(dir.File("empty.html")));
    EXPECT_EQ(
        dir.ReadFile("empty.html"),
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<!-- This is an automatically generated file.\r\n"
        "It will be read and overwritten.\r\nDo Not Edit! -->\r\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
        "<TITLE>Bookmarks</TITLE>\r\n<H1>Bookmarks</H1>\r\n<DL>\r\n<p>\r\n</DL>\r\n</p>\r\n");

    ASSERT_TRUE(favorites.Add("A < B & \"C\"", "http://x/?a=1&b=\"2\"", "3"));
    ASSERT_TRUE(favorites.ExportToFile(dir.File("one.html")));
    const std::string file = dir.ReadFile("one.html");
    EXPECT_NE(file.find("<DT><A HREF=\"http://x/?a=1&amp;b=&quot;2&quot;\" FAV_POS=\"3\" >"
                        "A &lt; B &amp; &quot;C&quot;</A>\r\n</DL>\r\n"),
              std::string::npos);
    EXPECT_FALSE(favorites.ExportToFile(dir.File("no/such/folder/file.html")));
}

TEST_F(TFavoritesTest, ExportThenImportRoundTripsExactly) {
    const std::vector<std::array<std::string, 3>> rows = {
        {"中文 <标题> & more", "http://例子.cn/路径?q=a&b", "2"},
        {"  spaced  title ", "http://x/'quote'", "1"},
        {"plain", "https://plain.example/", "65535"},
    };
    for (const auto& r : rows) ASSERT_TRUE(favorites.Add(r[0], r[1], r[2]));
    const auto before = Listing();
    ASSERT_TRUE(favorites.ExportToFile(dir.File("bookmarks.html")));

    // Into the same store: every address exists, nothing is added.
    TFavImportResult same = favorites.ImportFromFile(dir.File("bookmarks.html"));
    EXPECT_TRUE(same.ok);
    EXPECT_EQ(same.added, 0);
    EXPECT_EQ(same.skipped, 3);

    TTempDir other;
    TDb otherDb;
    ASSERT_TRUE(otherDb.Open(other.CopyShippedDatabase()));
    TFavorites fresh(otherDb);
    TFavImportResult result = fresh.ImportFromFile(dir.File("bookmarks.html"));
    EXPECT_EQ(result.added, 3);
    fresh.Load();
    std::vector<std::string> after;
    for (const auto& f : fresh.FavList)
        after.push_back(f.FavName + "|" + f.FavUrl + "|" + f.Ranking);
    EXPECT_EQ(after, before);
}

TEST_F(TFavoritesTest, ImportsOtherBrowsersFilesInTheirFoldersInDocumentOrder) {
    struct TCase {
        const char* file;
        int added, skipped, notWeb;
        std::vector<std::string> rows;
    };
    const std::vector<TCase> cases = {
        {"other_browser_bookmarks.html",
         5,
         1,
         2,
         {"News & Weather|https://news.example.com/|65535", "Work/||65535",
          "Work/Wiki <internal>|https://wiki.example.org/page?a=1&b=2|65535",
          "Work/邮箱|https://mail.example.net/|65535",
          "Shop \"quoted\"|http://shop.example.cn/|65535",
          "Local file|docs/local.html|65535"}},
        {"firefox_bookmarks.html",
         4,
         0,
         2,
         {"搜索 – 例子 & “引号”|https://www.example.org/search?q=a%20b&lang=zh-CN|65535",
          "Typed without a scheme|www.example.com|65535",
          "O'Brien's|https://it.example/o'brien|65535",
          "文件 FTP|ftp://files.example.net/pub/|65535"}},
    };
    for (const TCase& c : cases) {
        TFreshFavorites fresh;
        TFavorites& store = fresh.favorites;
        const TFavImportResult result =
            store.ImportFromFile(std::string(SKR_TEST_FIXTURES) + c.file);
        EXPECT_TRUE(result.ok) << c.file;
        EXPECT_EQ(result.added, c.added) << c.file;
        EXPECT_EQ(result.skipped, c.skipped) << c.file;
        EXPECT_EQ(result.notWeb, c.notWeb) << c.file;
        EXPECT_EQ(result.failed, 0) << c.file;
        EXPECT_EQ(FavoriteRows(store), c.rows) << c.file;
    }
}

TEST_F(TFavoritesTest, AddressesWithoutSchemeRoundTripWithoutDuplicates) {
    ASSERT_TRUE(favorites.Add("typed", "www.example.com", "1"));
    ASSERT_TRUE(favorites.Add("port", "intranet.example:8080/a", "2"));
    ASSERT_TRUE(favorites.ExportToFile(dir.File("b.html")));
    const TFavImportResult result = favorites.ImportFromFile(dir.File("b.html"));
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"typed|www.example.com|1",
                                                   "port|intranet.example:8080/a|2"}));
}

TEST_F(TFavoritesTest, ImportTakesTheCharsetOnlyFromMetaOrBom) {
    const std::string title = "新浪网";
    struct TCase {
        const char* name;
        std::string bytes;
    };
    const std::string anchor = "<DT><A HREF=\"http://sina.example/\" FAV_POS=\"7\">";
    const std::vector<TCase> cases = {
        // An address naming a charset before the META must not decide the file's.
        {"link before meta",
         "<DL><DT><A HREF=\"http://x.example/?charset=big5\">x</A>\r\n"
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GBK\">\r\n" +
             anchor + Utf8ToGb18030(title) + "</A></DL>"},
        {"meta charset attribute",
         "<meta charset='gb2312'>" + anchor + Utf8ToGb18030(title) + "</A>"},
        // No declaration: UTF-8 when the bytes are UTF-8, GB18030 otherwise.
        {"undeclared utf-8", anchor + title + "</A>"},
        {"undeclared gbk", anchor + Utf8ToGb18030(title) + "</A>"},
        {"utf-8 bom", "\xEF\xBB\xBF" + anchor + title + "</A>"},
        // ASCII-compatible bytes declared as UTF-16 are UTF-8, as HTML reads them.
        {"utf-16 declared",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
         "charset=utf-16\">" +
             anchor + title + "</A>"},
        {"utf-32 declared", "<meta charset=\"UTF-32LE\">" + anchor + title + "</A>"},
    };
    for (const TCase& c : cases) {
        TFreshFavorites fresh;
        TFavorites& store = fresh.favorites;
        const TFavImportResult result = fresh.Import(c.bytes);
        store.Load();
        ASSERT_FALSE(store.FavList.empty()) << c.name;
        // FAV_POS 7 sorts first.
        EXPECT_EQ(store.FavList.front().FavName, title) << c.name;
        EXPECT_EQ(store.FavList.front().FavUrl, "http://sina.example/") << c.name;
        EXPECT_EQ(store.FavList.front().Ranking, "7") << c.name;
        EXPECT_EQ(result.added, static_cast<int>(store.FavList.size())) << c.name;
    }
}

TEST_F(TFavoritesTest, HostileFilesEndWithAReportNotACrash) {
    const std::string link = "<A HREF=\"http://deep.example/\">deep</A>";
    auto repeat = [](const std::string& piece, int times) {
        std::string out;
        out.reserve(piece.size() * static_cast<size_t>(times));
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    };
    std::string garbage(5 * 1024 * 1024, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919 + i / 3) % 251);
    struct TCase {
        const char* name;
        std::string bytes;
        int added;
    };
    const std::vector<TCase> cases = {
        {"nested dl", repeat("<DL><p><DT>", 100000) + link, 1},
        {"nested div", repeat("<div>", 200000) + link, 1},
        {"nested span", repeat("<span>", 2000000) + link, 1},
        {"unclosed quote", "<A HREF=\"http://a.example/ " + repeat("x", 100000), 1},
        {"binary garbage", garbage, 0},
        {"empty", "", 0},
    };
    for (const TCase& c : cases) {
        TFreshFavorites fresh;
        const TFavImportResult result = fresh.Import(c.bytes);
        EXPECT_TRUE(result.ok) << c.name;
        EXPECT_EQ(result.added, c.added) << c.name;
        if (c.added == 0) {
            EXPECT_FALSE(result.FoundAny()) << c.name;
        }
    }

    // Larger than any bookmark file: not read at all (a sparse file costs no disk).
    const std::string huge = dir.File("huge.html");
    {
        std::ofstream out(huge, std::ios::binary);
        out.seekp(TFavorites::kMaxImportBytes);
        out.put('x');
    }
    const TFavImportResult result = favorites.ImportFromFile(huge);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.tooLarge);
}

TEST_F(TFavoritesTest, ARowTheStoreRefusesIsCountedAndTheOthersStay) {
    dir.WriteFile("f.html", "<A HREF=\"http://a/\">a</A><A HREF=\"http://b/\">b</A>");
    ASSERT_TRUE(
        db.Execute("CREATE TRIGGER refuse_b BEFORE INSERT ON wb_fav WHEN NEW.fav_url = 'http://b/' "
                   "BEGIN SELECT RAISE(FAIL, 'refused'); END"));
    const TFavImportResult result = favorites.ImportFromFile(dir.File("f.html"));
    // A row the store refuses is counted; the others stay.
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a|http://a/|65535"}));
}

TEST_F(TFavoritesTest, UnreadableFileAddsNothing) {
    TFavImportResult result = favorites.ImportFromFile(dir.File("absent.html"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.added, 0);
}

// A script or a local file behind a space that one reader trims and another does not: the
// bookmark file's anchors are refused, and what is stored is what an engine would read.
TEST_F(TFavoritesTest, ImportRefusesScriptsAndFilesHiddenBehindSpaces) {
    std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><p>\n";
    for (const char* href : {"&nbsp;javascript:fetch('//x.example/?'+1)", "&#12288;javascript:1",
                             "&#x2028;javascript:1", "\xC2\xA0javascript:1", "java&#9;script:1",
                             "data:text/html,<b>x</b>", " file:///etc/passwd"})
        html += std::string("<DT><A HREF=\"") + href + "\">bad</A>\n";
    html += "<DT><A HREF=\"&nbsp; https://ok.example/ &#12288;\">good</A>\n</DL>";
    const std::string path = dir.File("hostile.html");
    std::ofstream(path, std::ios::binary) << html;
    const TFavImportResult result = favorites.ImportFromFile(path);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.notWeb, 7);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(Listing(), std::vector<std::string>{"good|https://ok.example/|65535"});
}

TEST_F(TFavoritesTest, DeletionsComeBackWithTheirIdsAndPlacesNewestFirst) {
    ASSERT_TRUE(favorites.Add("甲", "http://a.example/", "1"));
    ASSERT_TRUE(favorites.Add("乙", "http://b.example/", "2"));
    ASSERT_TRUE(favorites.Add("乙 again", "http://b.example/", "3"));
    ASSERT_TRUE(favorites.Add("丙", "http://c.example/", "4"));
    favorites.Load();
    const std::vector<TFavInfo> before = favorites.FavList;
    EXPECT_FALSE(favorites.CanUndoDelete());
    EXPECT_TRUE(favorites.UndoDelete().empty());

    ASSERT_TRUE(favorites.DeleteById(before[0].Id));
    ASSERT_TRUE(favorites.DeleteByUrl("http://b.example/"));  // both rows of that address
    EXPECT_EQ(favorites.UndoDeleteTitle(), "乙");
    EXPECT_EQ(favorites.UndoDelete(), (std::vector<std::string>{before[1].Id, before[2].Id}));
    EXPECT_EQ(favorites.UndoDeleteTitle(), "甲");
    EXPECT_EQ(favorites.UndoDelete(), (std::vector<std::string>{before[0].Id}));
    EXPECT_FALSE(favorites.CanUndoDelete());
    favorites.Load();
    ASSERT_EQ(favorites.FavList.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(favorites.FavList[i].Id, before[i].Id);
        EXPECT_EQ(favorites.FavList[i].FavName, before[i].FavName);
        EXPECT_EQ(favorites.FavList[i].Ranking, before[i].Ranking);
    }
    // A deletion that matched nothing leaves nothing to undo.
    ASSERT_TRUE(favorites.DeleteByUrl("http://nowhere.example/"));
    EXPECT_FALSE(favorites.CanUndoDelete());
}

TEST_F(TFavoritesTest, ExportsOfOtherBrowsersKeepTheirFoldersAndRoundTripExactly) {
    struct TCase {
        const char* file;
        int added, folders, notWeb;
        std::vector<std::string> rows;
    };
    const std::vector<TCase> cases = {
        // The menu's own folders and favorites stay; the toolbar folder's content is the bar's.
        {"firefox_folders.html",
         10,
         4,
         1,
         {"火狐/||65535", "火狐/获取帮助|https://support.example.org/zh-CN/|65535",
          "菜单里的书签|https://menu.example.cn/|65535", "新闻首页|https://news.example.cn/|65535",
          "新闻网站/||65535", "新闻网站/新浪|https://sina.example.cn/|65535",
          "新闻网站/体育/||65535", "新闻网站/体育/NBA 直播|https://sports.example.cn/nba|65535",
          "新闻网站/体育/中超 & 亚冠|https://sports.example.cn/csl?a=1&b=2|65535",
          "新闻网站/网易|https://163.example.cn/|65535", "邮箱|https://mail.example.cn/|65535",
          "其他书签/||65535", "其他书签/文档 & 手册|https://docs.example.org/|65535",
          // The same address in another folder is another favorite.
          "其他书签/新浪（其他）|https://sina.example.cn/|65535"}},
        {"chrome_folders.html",
         5,
         4,
         0,
         {"首页|https://www.example.cn/|65535", "工作/||65535",
          "工作/内部维基 <测试>|https://wiki.example.org/page?a=1&b=2|65535",
          "工作/项目 “甲”/||65535", "工作/项目 “甲”/问题列表|https://tracker.example.org/a|65535",
          "工作/空文件夹/||65535", "视频|https://video.example.cn/|65535", "其他书签/||65535",
          "其他书签/购物|https://shop.example.cn/|65535"}},
    };
    for (const TCase& c : cases) {
        TFreshFavorites imported;
        const TFavImportResult result =
            imported.favorites.ImportFromFile(std::string(SKR_TEST_FIXTURES) + c.file);
        EXPECT_EQ(result.added, c.added) << c.file;
        EXPECT_EQ(result.folders, c.folders) << c.file;
        EXPECT_EQ(result.notWeb, c.notWeb) << c.file;
        EXPECT_EQ(result.skipped, 0) << c.file;
        EXPECT_EQ(FavoriteRows(imported.favorites), c.rows) << c.file;

        // Importing the file again fills the same folders and adds nothing.
        const TFavImportResult again =
            imported.favorites.ImportFromFile(std::string(SKR_TEST_FIXTURES) + c.file);
        EXPECT_EQ(again.added + again.folders, 0) << c.file;
        EXPECT_EQ(again.skipped, c.added) << c.file;

        // Exported and imported into a new profile: the same tree, names, order and rankings.
        const std::string exported = imported.dir.File("export.html");
        ASSERT_TRUE(imported.favorites.ExportToFile(exported)) << c.file;
        TFreshFavorites other;
        const TFavImportResult back = other.favorites.ImportFromFile(exported);
        EXPECT_EQ(back.added, c.added) << c.file;
        EXPECT_EQ(back.folders, c.folders) << c.file;
        EXPECT_EQ(FavoriteRows(other.favorites), c.rows) << c.file;
    }
}

TEST_F(TFavoritesTest, ExportWritesEachFolderAsAHeadingOverItsList) {
    ASSERT_TRUE(favorites.Add("top", "http://top/", "1"));
    ASSERT_TRUE(favorites.AddFolder("新闻 & 体育", TFavorites::kTopLevel, "2"));
    const std::string folder = std::to_string(db.LastInsertId());
    ASSERT_TRUE(favorites.Add("inner", "http://inner/", "1", folder));
    ASSERT_TRUE(favorites.AddFolder("empty", folder, "2"));
    ASSERT_TRUE(favorites.ExportToFile(dir.File("tree.html")));
    const std::string file = dir.ReadFile("tree.html");
    EXPECT_NE(file.find("<p>\r\n<DT><A HREF=\"http://top/\" FAV_POS=\"1\" >top</A>\r\n"
                        "<DT><H3 FAV_POS=\"2\">新闻 &amp; 体育</H3>\r\n<DL><p>\r\n"
                        "    <DT><A HREF=\"http://inner/\" FAV_POS=\"1\" >inner</A>\r\n"
                        "    <DT><H3 FAV_POS=\"2\">empty</H3>\r\n    <DL><p>\r\n    </DL><p>\r\n"
                        "</DL><p>\r\n</DL>\r\n</p>\r\n"),
              std::string::npos)
        << file;
}

TEST_F(TFavoritesTest, DeletingAFolderTakesItsContentAndUndoBringsItAllBack) {
    ASSERT_TRUE(favorites.AddFolder("甲"));
    const std::string a = std::to_string(db.LastInsertId());
    ASSERT_TRUE(favorites.Add("one", "http://one/", "65535", a));
    ASSERT_TRUE(favorites.AddFolder("乙", a));
    const std::string b = std::to_string(db.LastInsertId());
    ASSERT_TRUE(favorites.Add("two", "http://two/", "65535", b));
    ASSERT_TRUE(favorites.Add("outside", "http://outside/", "65535"));
    const auto before = Listing();

    ASSERT_TRUE(favorites.DeleteById(a));
    EXPECT_EQ(Listing(), std::vector<std::string>{"outside|http://outside/|65535"});
    EXPECT_FALSE(favorites.UrlExists("http://two/"));
    EXPECT_EQ(favorites.UndoDeleteTitle(), "甲");
    EXPECT_EQ(favorites.UndoDelete().size(), 4u);
    EXPECT_EQ(Listing(), before);

    // Deleting by address takes favorites only, never a folder that shares the empty address.
    ASSERT_TRUE(favorites.DeleteByUrl(""));
    EXPECT_EQ(Listing(), before);
}

TEST_F(TFavoritesTest, ArrangingMovesIntoFoldersAndNeverAFolderIntoItself) {
    ASSERT_TRUE(favorites.Add("x", "http://x/", "65535"));
    ASSERT_TRUE(favorites.AddFolder("f"));
    ASSERT_TRUE(favorites.AddFolder("g"));
    favorites.Load();
    const std::string x = favorites.FavList[0].Id;
    const std::string f = favorites.FavList[1].Id;
    const std::string g = favorites.FavList[2].Id;
    ASSERT_TRUE(favorites.Arrange({{f, "0"}, {g, f}, {x, g}}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"f/||1", "f/g/||1", "f/g/x|http://x/|1"}));
    EXPECT_EQ(favorites.Folders().size(), 2u);
    EXPECT_EQ(favorites.Folders()[1].second, 2);  // g is two levels below the bar

    // f into g while g is in f: a row listed twice, or content before its folder, is refused
    // whole.
    EXPECT_FALSE(favorites.Arrange({{g, "0"}, {f, g}, {x, "0"}, {g, f}}));
    EXPECT_FALSE(favorites.Arrange({{x, "1 OR 1=1"}}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"f/||1", "f/g/||1", "f/g/x|http://x/|1"}));
}

TEST(TFavoritesUpgrade, FavoritesOfAProfileFromBeforeFoldersStayOnTheBar) {
    TTempDir dir;
    TDb db;
    ASSERT_TRUE(db.Open(dir.CopyShippedDatabase()));
    ASSERT_TRUE(db.ExecuteBatch(
        "DROP TABLE wb_fav;\r\nCREATE TABLE wb_fav (id integer PRIMARY KEY autoincrement, fav_name varchar(50) not "
        "null, fav_url varchar(255) not null, ranking int not null);\r\n"
        "INSERT INTO wb_fav (fav_name, fav_url, ranking) VALUES ('old', 'http://old/', 2);\r\n"
        "INSERT INTO wb_fav (fav_name, fav_url, ranking) VALUES ('older', 'http://older/', 1);\r\n"));
    TFavorites favorites(db);
    EXPECT_EQ(FavoriteRows(favorites),
              (std::vector<std::string>{"older|http://older/|1", "old|http://old/|2"}));
    ASSERT_TRUE(favorites.AddFolder("new"));
    EXPECT_TRUE(db.HasColumn("wb_fav", "parent_id"));
    EXPECT_EQ(FavoriteRows(favorites).size(), 3u);
}

TEST_F(TFavoritesTest, FoldersNestedTooDeepGiveTheirContentToTheDeepestKeptOne) {
    std::string html = "<DL><p>";
    for (int i = 0; i < 40; ++i) html += "<DT><H3>L" + std::to_string(i) + "</H3><DL><p>";
    html += "<DT><A HREF=\"http://deep/\">deep</A>";
    TFreshFavorites fresh;
    const TFavImportResult result = fresh.Import(html);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.folders, TFavorites::kMaxFolderDepth);
    const auto rows = FavoriteRows(fresh.favorites);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().substr(0, 3), "L0/");
    EXPECT_NE(rows.back().find("L15/deep|http://deep/"), std::string::npos) << rows.back();
}
