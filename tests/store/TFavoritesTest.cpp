#include <gtest/gtest.h>

#include "common/TextUtils.h"
#include "store/TDb.h"
#include "store/TFavorites.h"
#include "support/TTempDir.h"

namespace {

class TFavoritesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.Open(dir.CopyShippedDatabase())); }

    std::vector<std::string> Listing() {
        favorites.Load();
        std::vector<std::string> rows;
        for (const auto& f : favorites.FavList)
            rows.push_back(f.FavName + "|" + f.FavUrl + "|" + f.Ranking);
        return rows;
    }

    TTempDir dir;
    TDb db;
    TFavorites favorites{db};
};

const std::string kFixture = std::string(SKR_TEST_FIXTURES) + "other_browser_bookmarks.html";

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

TEST_F(TFavoritesTest, ImportsAnotherBrowsersFileCompletelyInDocumentOrder) {
    TFavImportResult result = favorites.ImportFromFile(kFixture);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.added, 5);
    const auto rows = Listing();
    const std::string folder = std::string(SKR_TEST_FIXTURES);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "News & Weather|https://news.example.com/|65535",
                        "Wiki <internal>|https://wiki.example.org/page?a=1&b=2|65535",
                        "邮箱|https://mail.example.net/|65535",
                        "Shop \"quoted\"|http://shop.example.cn/|65535",
                        "Local file|file://" + folder + "docs/local.html|65535",
                    }));
}

TEST_F(TFavoritesTest, ImportDecodesLegacyChineseCharsets) {
    for (const char* charset : {"gb2312", "GBK", "gb18030"}) {
        TTempDir other;
        TDb otherDb;
        ASSERT_TRUE(otherDb.Open(other.CopyShippedDatabase()));
        TFavorites store(otherDb);
        other.WriteFile(
            "gbk.html",
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" +
                std::string(charset) +
                "\">\r\n<DL><p>\r\n<DT><A HREF=\"http://sina.example/\" FAV_POS=\"7\">" +
                Utf8ToGb18030("新浪网") + "</A>\r\n</DL>");
        EXPECT_EQ(store.ImportFromFile(other.File("gbk.html")).added, 1) << charset;
        store.Load();
        ASSERT_EQ(store.FavList.size(), 1u);
        EXPECT_EQ(store.FavList[0].FavName, "新浪网") << charset;
        EXPECT_EQ(store.FavList[0].Ranking, "7");
    }
}

TEST_F(TFavoritesTest, UnreadableFileAddsNothing) {
    TFavImportResult result = favorites.ImportFromFile(dir.File("absent.html"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.added, 0);
}
