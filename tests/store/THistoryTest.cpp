#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "common/TimeUtils.h"
#include "store/TDb.h"
#include "store/THistory.h"
#include "support/TTempDir.h"

namespace {

class THistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "America/New_York", 1);
        tzset();
        ASSERT_TRUE(db.Open(dir.CopyShippedDatabase()));
        history = std::make_unique<THistory>(db);
        history->Now = [this] { return now; };
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
    void At(int y, int m, int d, int h, int n, int s) {
        now = LocalDateTimeToUnix(EncodeDateTime(y, m, d, h, n, s));
    }
    bool Visit(const std::string& url, const std::string& title = "t", bool closed = false) {
        return history->Add({"", title, url, 0, closed});
    }
    int Rows() {
        return static_cast<int>(db.Query("SELECT COUNT(*) AS n FROM wb_history")->AsInteger("n"));
    }
    static std::vector<std::string> Urls(const std::vector<THistoryInfo>& list) {
        std::vector<std::string> urls;
        for (const auto& i : list) urls.push_back(i.SiteUrl);
        return urls;
    }

    TTempDir dir;
    TDb db;
    std::unique_ptr<THistory> history;
    int64_t now = 0;
};

}  // namespace

TEST_F(THistoryTest, OneRowPerAddressPerLocalDay) {
    At(2026, 6, 1, 9, 0, 0);
    ASSERT_TRUE(Visit("http://a/", "first title"));
    At(2026, 6, 1, 12, 0, 0);
    ASSERT_TRUE(Visit("http://a/", "second title"));
    At(2026, 6, 1, 23, 59, 55);
    ASSERT_TRUE(Visit("http://a/", "third title"));
    // The row keeps the title the page ended with; a visit that reports none changes nothing.
    ASSERT_TRUE(Visit("http://a/", ""));
    auto rows = history->Search("http://a/");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].SiteName, "third title");
    EXPECT_EQ(rows[0].CreateTime, now);
    EXPECT_EQ(history->Search("third").size(), 1u);  // found by the title it has now
    EXPECT_TRUE(history->Search("first").empty());

    At(2026, 6, 2, 0, 0, 5);  // ten seconds later, but another day
    ASSERT_TRUE(Visit("http://a/"));
    EXPECT_EQ(Rows(), 2);
}

TEST_F(THistoryTest, DaysFollowTheLocalCalendarAcrossDaylightSavingChanges) {
    // The night clocks go forward (23 hours) and the night they go back (25 hours).
    At(2026, 3, 7, 23, 59, 55);
    Visit("http://spring/");
    At(2026, 3, 8, 0, 0, 5);
    Visit("http://spring/");
    At(2026, 3, 8, 23, 59, 0);
    Visit("http://spring/");
    At(2026, 10, 31, 23, 59, 55);
    Visit("http://autumn/");
    At(2026, 11, 1, 23, 30, 0);
    Visit("http://autumn/");
    At(2026, 11, 2, 0, 0, 1);
    Visit("http://autumn/");
    EXPECT_EQ(history->Search("spring").size(), 2u);
    EXPECT_EQ(history->Search("autumn").size(), 3u);
}

TEST_F(THistoryTest, ClosingMarksAndRevisitingClearsTheMark) {
    At(2026, 6, 1, 9, 0, 0);
    Visit("http://a/");
    Visit("http://b/");
    now += 10;
    Visit("http://a/", "a", true);
    now += 10;
    Visit("http://b/", "b", true);
    EXPECT_EQ(Urls(history->GetClosed()), (std::vector<std::string>{"http://b/", "http://a/"}));
    now += 10;
    Visit("http://b/");
    EXPECT_EQ(Urls(history->GetClosed()), (std::vector<std::string>{"http://a/"}));
    for (int i = 0; i < 12; ++i) {
        now += 1;
        Visit("http://c/" + std::to_string(i), "c", true);
    }
    EXPECT_EQ(history->GetClosed().size(), 10u);
}

TEST_F(THistoryTest, SearchFindsAtMostSixNewestFirst) {
    At(2026, 6, 1, 9, 0, 0);
    for (int i = 0; i < 9; ++i) Visit("http://site.example/" + std::to_string(i));
    Visit("http://o'brien.example/it's");
    Visit("http://under_score.example/100%");
    EXPECT_EQ(Urls(history->Search("site.example")),
              (std::vector<std::string>{"http://site.example/8", "http://site.example/7",
                                        "http://site.example/6", "http://site.example/5",
                                        "http://site.example/4", "http://site.example/3"}));
    EXPECT_EQ(Urls(history->Search("")).front(), "http://under_score.example/100%");
    EXPECT_EQ(history->Search("").size(), 6u);
    EXPECT_EQ(Urls(history->Search("'brien")),
              (std::vector<std::string>{"http://o'brien.example/it's"}));
    EXPECT_EQ(Urls(history->Search("SITE.EXAMPLE/2")),
              (std::vector<std::string>{"http://site.example/2"}));
    // "%" and "_" in the typed text act as wildcards.
    EXPECT_EQ(history->Search("site%/1").size(), 1u);
    EXPECT_EQ(Urls(history->Search("under_score")).size(), 1u);
    EXPECT_EQ(Urls(history->Search("s_te.ex")).size(), 6u);
    EXPECT_TRUE(history->Search("no-such-text").empty());
    // Texts of one or two characters (Chinese ones are several bytes each) still match.
    Visit("http://site.example/路径/页");
    EXPECT_EQ(history->Search("路径").size(), 1u);
    EXPECT_EQ(history->Search("路径/页").size(), 1u);
}

TEST_F(THistoryTest, SearchIndexStaysInStepWithEveryWrite) {
    At(2026, 6, 1, 9, 0, 0);
    Visit("http://keep.example/");
    Visit("http://gone.example/");
    const std::string goneId = history->Search("gone.example")[0].Id;
    EXPECT_TRUE(history->DeleteById(goneId));
    EXPECT_TRUE(history->Search("gone.example").empty());
    ASSERT_TRUE(
        db.Execute("UPDATE wb_history SET site_url = 'http://moved.example/' WHERE site_url = "
                   "'http://keep.example/'"));
    EXPECT_TRUE(history->Search("keep.example").empty());
    EXPECT_EQ(history->Search("moved.example").size(), 1u);
    // A second store on the same file finds the index and does not build it again.
    THistory again(db);
    EXPECT_EQ(again.Search("moved.example").size(), 1u);
    history->Clear();
    EXPECT_TRUE(history->Search("moved.example").empty());
    EXPECT_FALSE(history->DeleteById("1 OR 1=1"));
}

// A profile from before the search index was shipped.
void DropShippedIndex(TDb& db) {
    ASSERT_TRUE(
        db.ExecuteBatch("DROP TRIGGER wb_history_text_ai;\nDROP TRIGGER wb_history_text_ad;\n"
                        "DROP TRIGGER wb_history_text_au;\nDROP TABLE wb_history_text;"));
}

TEST_F(THistoryTest, IndexIsBuiltInStepsFromRowsThatExistedBefore) {
    TTempDir other;
    TDb plain;
    ASSERT_TRUE(plain.Open(other.CopyShippedDatabase()));
    DropShippedIndex(plain);
    // Enough rows for several steps.
    ASSERT_TRUE(plain.Execute(
        "INSERT INTO wb_history (site_name, site_url, create_time, isclose) "
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 45000) "
        "SELECT 'Title ' || x, 'http://site' || x || '.example/', x, 0 FROM n"));
    THistory store(plain);
    EXPECT_TRUE(store.NeedsSearchIndex());
    // Until the index is there the search is a plain scan, with the same answers.
    EXPECT_EQ(store.Search("site44999.example").size(), 1u);

    // Stopped half way: still not complete, and a later build starts over without doubles.
    int steps = 0;
    EXPECT_FALSE(store.BuildSearchIndex([&steps] { return ++steps > 1; }));
    EXPECT_TRUE(store.NeedsSearchIndex());
    EXPECT_TRUE(store.BuildSearchIndex());
    EXPECT_FALSE(store.NeedsSearchIndex());
    auto indexed = plain.Query(
        "SELECT COUNT(*) AS n FROM wb_history_text WHERE site_url LIKE "
        "'%site12345.example%'");
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->AsInteger("n"), 1);
    EXPECT_EQ(Urls(store.Search("site44999.example")),
              (std::vector<std::string>{"http://site44999.example/"}));
    EXPECT_EQ(store.Search("Title 7").size(), 6u);
    // The index follows deletions and new rows from then on.
    ASSERT_TRUE(
        plain.Execute("DELETE FROM wb_history WHERE site_url = 'http://site44999.example/'"));
    EXPECT_TRUE(store.Search("site44999.example").empty());
    ASSERT_TRUE(store.Add({"", "新的", "http://newer.example/", 0, false}));
    EXPECT_EQ(store.Search("newer.example").size(), 1u);
    // A profile that has it needs nothing.
    THistory again(plain);
    EXPECT_FALSE(again.NeedsSearchIndex());
}

TEST_F(THistoryTest, LongTextsTakeABoundedPath) {
    At(2026, 6, 1, 9, 0, 0);
    const std::string path(200, 'p');
    Visit("http://long.example/" + path, "Long");
    // Longer than the part given to the index, found by the exact test.
    EXPECT_EQ(history->Search("long.example/" + path.substr(0, 100)).size(), 1u);
    EXPECT_TRUE(history->Search("long.example/" + path.substr(0, 100) + "x").empty());
    // A pasted text no address is that long finds nothing at all.
    EXPECT_TRUE(history->Search(std::string(10000, 'p')).empty());
}

// Old rows, far behind what the latest-first look reaches, are found through the index by
// their rare parts, whatever common parts (host, "www", "page/") surround them; every answer is
// the one a plain look at the whole table gives.
TEST_F(THistoryTest, OldRowsAreFoundByTheirRareStretchesAsAPlainScanFindsThem) {
    ASSERT_TRUE(db.Execute(
        "INSERT INTO wb_history (site_name, site_url, create_time, isclose) "
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 70000) "
        "SELECT 'Title ' || x || CASE WHEN x = 5 THEN ' 北京新闻' ELSE '' END, "
        "'http://www.site' || (x % 500) || '.example.com/page/' || x || '?ref=' || (x % 7), "
        "x, 0 FROM n"));
    const auto plain = [this](const std::string& text) {
        std::vector<std::string> urls;
        auto rows = db.Query(
            "SELECT site_url FROM wb_history WHERE site_url LIKE ?1 OR site_name LIKE ?1 "
            "ORDER BY id DESC LIMIT 6",
            {"%" + text + "%"});
        for (; rows && !rows->Eof(); rows->Next()) urls.push_back(rows->FieldAsString(0));
        return urls;
    };
    for (const std::string text :
         {"page/12?", "www.site499.example.com/page/999", "site7.example.com/page/7",
          "WWW.SITE3.EXAMPLE.COM/PAGE/1003", "Title 17", "北京新闻", "page/4_?ref=4",
          "e.com/page/6%?ref=1", "www.site1.example.com/page/1?ref=", "site77.example.com/zz"}) {
        SCOPED_TRACE(text);
        const auto expected = plain(text);
        EXPECT_EQ(Urls(history->Search(text)), expected);
    }
    // Far behind the newest rows, and found.
    EXPECT_EQ(Urls(history->Search("www.site499.example.com/page/999?")),
              (std::vector<std::string>{"http://www.site499.example.com/page/999?ref=5"}));
}

TEST_F(THistoryTest, GetRangeIsAClosedIntervalLatestFirst) {
    At(2026, 6, 1, 9, 0, 0);
    const int64_t start = now;
    Visit("http://a/");
    now += 3600;
    Visit("http://b/");
    now += 3600;
    Visit("http://c/");
    EXPECT_EQ(Urls(history->GetRange(start, start + 3600)),
              (std::vector<std::string>{"http://b/", "http://a/"}));
    EXPECT_TRUE(history->GetRange(start - 100, start - 1).empty());
}

TEST_F(THistoryTest, SearchMatchesTitlesAsWellAsAddresses) {
    At(2026, 6, 1, 9, 0, 0);
    Visit("http://news.example/today", "今日新闻");
    Visit("http://weather.example/", "Weather forecast for Beijing");
    Visit("http://other.example/", "nothing");
    // Two characters (plain scan) and a longer text (through the index), any case.
    EXPECT_EQ(Urls(history->Search("新闻")),
              (std::vector<std::string>{"http://news.example/today"}));
    EXPECT_EQ(Urls(history->Search("FORECAST")),
              (std::vector<std::string>{"http://weather.example/"}));
    // A title changed by hand is found under its new words only.
    ASSERT_TRUE(db.Execute(
        "UPDATE wb_history SET site_name = 'Rain' WHERE site_url = 'http://weather.example/'"));
    EXPECT_TRUE(history->Search("forecast").empty());
    EXPECT_EQ(history->Search("rain").size(), 1u);
}

TEST_F(THistoryTest, AnOlderAddressOnlyIndexIsReplaced) {
    TTempDir other;
    TDb older;
    ASSERT_TRUE(older.Open(other.CopyShippedDatabase()));
    DropShippedIndex(older);
    ASSERT_TRUE(older.ExecuteBatch(
        "CREATE VIRTUAL TABLE wb_history_url USING fts5(site_url, content='wb_history', "
        "content_rowid='id', tokenize='trigram');\n"
        "CREATE TRIGGER wb_history_url_ai AFTER INSERT ON wb_history BEGIN INSERT INTO "
        "wb_history_url (rowid, site_url) VALUES (new.id, new.site_url); END;\n"
        "INSERT INTO wb_history (site_name, site_url, create_time, isclose) VALUES "
        "('标题在这里', 'http://older.example/', 1, 0);"));
    THistory store(older);
    ASSERT_TRUE(store.BuildSearchIndex());
    EXPECT_EQ(store.Search("标题在这").size(), 1u);
    EXPECT_EQ(
        older.Query("SELECT name FROM sqlite_master WHERE name LIKE 'wb_history_url%'")->RowCount(),
        0);
    // Writes keep working once the old triggers are gone.
    EXPECT_TRUE(store.Add({"", "新的", "http://newer.example/", 0, false}));
    EXPECT_EQ(store.Search("newer.example").size(), 1u);
}

TEST_F(THistoryTest, MostVisitedCountsDaysOfTheLastMonth) {
    At(2026, 6, 1, 9, 0, 0);
    Visit("http://old.example/", "old");  // falls out of the 30 days below
    for (int day = 0; day < 3; ++day) {
        now += 86400 * 11;
        Visit("http://daily.example/", "Daily " + std::to_string(day));
        if (day > 0) Visit("http://twice.example/", "Twice");
    }
    Visit("about:blank", "");
    const auto top = history->MostVisited(8);
    ASSERT_EQ(Urls(top),
              (std::vector<std::string>{"http://daily.example/", "http://twice.example/"}));
    EXPECT_EQ(top[0].SiteName, "Daily 2");  // the title of the latest visit
    EXPECT_EQ(history->MostVisited(1).size(), 1u);

    // A page whose last load failed stays in the history but is no tile, until it loads again;
    // clearing the history forgets the failure too.
    ASSERT_TRUE(history->SetFailed("http://daily.example/", true));
    ASSERT_TRUE(history->SetFailed("http://daily.example/", true));
    EXPECT_EQ(Urls(history->MostVisited(8)), std::vector<std::string>{"http://twice.example/"});
    EXPECT_EQ(history->Search("daily.example").size(), 3u);  // a row per day visited
    ASSERT_TRUE(history->SetFailed("http://daily.example/", false));
    EXPECT_EQ(history->MostVisited(8).size(), 2u);
    history->SetFailed("http://twice.example/", true);
    history->Clear();
    Visit("http://twice.example/", "Twice");
    EXPECT_EQ(Urls(history->MostVisited(8)), std::vector<std::string>{"http://twice.example/"});
}
