/*
 * Exercises TDb against a copy of the shipped SQLite file. It checks the schema and seed rows,
 * Execute running one statement and logging failures to stderr, and ExecuteBatch running
 * terminated lines as one all-or-nothing unit. It also covers Transaction committing or rolling
 * back by the work's return value, text quoting, typed reads of a query result with their
 * exceptions, legacy-encoded text, concurrent writers and a missing file. Query returns a result
 * walked with Eof and Next, or null on failure.
 */
#include <gtest/gtest.h>

#include <thread>

#include "store/TDb.h"
#include "support/TTempDir.h"

namespace {

class TDbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.Open(dir.CopyShippedDatabase())); }

    // Returns -1 when the query fails, so a missing table shows as a count no real table can have.
    int Count(const std::string& table) {
        auto t = db.Query("SELECT COUNT(*) AS n FROM " + table);
        return t ? static_cast<int>(t->AsInteger("n")) : -1;
    }

    TTempDir dir;
    TDb db;
};

}  // namespace

TEST_F(TDbTest, ShippedFileHasTheDeclaredSchemaAndRows) {
    auto pragma = db.Query("PRAGMA page_size");
    ASSERT_TRUE(pragma);
    EXPECT_EQ(pragma->FieldAsString(0), "1024");
    pragma = db.Query("PRAGMA encoding");
    EXPECT_EQ(pragma->FieldAsString(0), "UTF-8");

    auto columns = db.Query("SELECT name, type FROM pragma_table_info('wb_history') ORDER BY cid");
    std::string types;
    for (; !columns->Eof(); columns->Next())
        types += columns->FieldAsString(0) + ":" + columns->FieldAsString(1) + ";";
    EXPECT_EQ(types,
              "id:INTEGER;site_name:varchar (255);site_url:varchar "
              "(255);create_time:INTEGER;isclose:INTEGER;");

    auto indexes = db.Query(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY "
        "name");
    std::string names;
    for (; !indexes->Eof(); indexes->Next()) names += indexes->FieldAsString(0) + " ";
    EXPECT_EQ(names, "Index_1 Index_2 Index_3 Index_4 Index_5 idx_wb_domain_kernel idx_wb_fav_url ");

    // The shipped file seeds only config and domain-kernel rows; the four user tables start empty.
    EXPECT_EQ(Count("wb_config"), 14);
    EXPECT_EQ(Count("wb_domain_kernel"), 2);
    EXPECT_EQ(Count("wb_fav") + Count("wb_history") + Count("wb_download") + Count("wb_page_log"),
              0);
    // sqlite_sequence holds the last id handed out per table, so new rows continue from these
    // numbers instead of 1.
    auto seq = db.Query("SELECT name, seq FROM sqlite_sequence ORDER BY name");
    ASSERT_EQ(seq->RowCount(), 2);
    EXPECT_EQ(seq->FieldAsString(0) + "=" + seq->FieldAsString(1), "wb_fav=46");
    seq->Next();
    EXPECT_EQ(seq->FieldAsString(0) + "=" + seq->FieldAsString(1), "wb_page_log=2853");

    ASSERT_TRUE(
        db.Execute("INSERT INTO wb_fav (fav_name, fav_url, ranking) VALUES ('a', 'b', 65535)"));
    // The next id after the stored sequence: 46 + 1 = 47.
    EXPECT_EQ(db.LastInsertId(), 47);
}

TEST_F(TDbTest, ExecuteRunsOnlyTheFirstStatement) {
    EXPECT_TRUE(
        db.Execute("INSERT INTO wb_page_log (url) VALUES ('one'); INSERT INTO wb_page_log (url) "
                   "VALUES ('two');"));
    // The second INSERT after the semicolon is ignored, leaving one row.
    EXPECT_EQ(Count("wb_page_log"), 1);
}

TEST_F(TDbTest, ExecuteRejectsSelectsEmptyTextAndBadSql) {
    testing::internal::CaptureStderr();
    // Each of these returns false: a SELECT, empty text, a comment with no statement, an unknown
    // table and a NOT NULL breach.
    EXPECT_FALSE(db.Execute("SELECT * FROM wb_config"));
    EXPECT_FALSE(db.Execute(""));
    EXPECT_FALSE(db.Execute("-- only a comment"));
    EXPECT_FALSE(db.Execute("INSERT INTO no_such_table VALUES (1)"));
    EXPECT_FALSE(db.Execute("INSERT INTO wb_page_log (url) VALUES (NULL)"));  // NOT NULL
    const std::string log = testing::internal::GetCapturedStderr();
    // A failing statement is written to stderr as its SQL text followed by a newline.
    EXPECT_NE(log.find("SELECT * FROM wb_config\n"), std::string::npos);
    EXPECT_NE(log.find("INSERT INTO no_such_table VALUES (1)\n"), std::string::npos);
    // Nothing stays half open: the next write still works.
    EXPECT_TRUE(db.Execute("INSERT INTO wb_page_log (url) VALUES ('after')"));
}

TEST_F(TDbTest, BatchSkipsUnterminatedLinesAndIsAllOrNothing) {
    // Only lines that end in a semicolon after trimming run, so 'a' and 'b' land and the
    // unterminated 'skipped' line is passed over; CR, LF and blank lines all split lines.
    EXPECT_TRUE(
        db.ExecuteBatch("INSERT INTO wb_page_log (url) VALUES ('a');\r\n"
                        "  INSERT INTO wb_page_log (url) VALUES ('skipped')  \r"
                        "\n\n   INSERT INTO wb_page_log (url) VALUES ('b');   \n"));
    EXPECT_EQ(Count("wb_page_log"), 2);

    testing::internal::CaptureStderr();
    // The bad second line fails the batch and rolls back 'c' too, so the count stays at 2, and the
    // failing line is logged.
    EXPECT_FALSE(
        db.ExecuteBatch("INSERT INTO wb_page_log (url) VALUES ('c');\n"
                        "INSERT INTO wb_page_log (nope) VALUES ('d');\n"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("('d');"), std::string::npos);
    EXPECT_EQ(Count("wb_page_log"), 2);
    // An empty batch returns false rather than counting as nothing done.
    EXPECT_FALSE(db.ExecuteBatch(""));
}

TEST_F(TDbTest, TransactionKeepsOrDropsAllItsWrites) {
    auto write = [this](const char* url) {
        return db.Execute("INSERT INTO wb_page_log (url) VALUES (?)", {std::string(url)});
    };
    EXPECT_TRUE(db.Transaction([&] { return write("a") && write("b"); }));
    EXPECT_EQ(Count("wb_page_log"), 2);
    // Work that returns false rolls back the write it made, so 'c' is gone.
    EXPECT_FALSE(db.Transaction([&] {
        write("c");
        return false;
    }));
    EXPECT_EQ(Count("wb_page_log"), 2);
    // One failed statement inside fails alone; the work decides about the rest.
    testing::internal::CaptureStderr();
    // The failed INSERT inside does not abort the transaction; 'd' commits because the work
    // returned true, giving 3 rows.
    EXPECT_TRUE(db.Transaction([&] {
        EXPECT_FALSE(db.Execute("INSERT INTO wb_page_log (nope) VALUES ('x')"));
        return write("d");
    }));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count("wb_page_log"), 3);
    // Not nested: a second one inside is refused instead of committing the outer one early.
    EXPECT_TRUE(db.Transaction([&] { return !db.Transaction([] { return true; }); }));
}

TEST_F(TDbTest, QuotesAndLineBreaksRoundTrip) {
    const std::string tricky =
        "it's \"quoted\"; -- not a comment\r\nsecond line '); DROP TABLE wb_fav; --";
    ASSERT_TRUE(db.Execute("INSERT INTO wb_page_log (url) VALUES (?)", {tricky}));
    // QuoteText turns the same text into a literal a batch line can hold, despite the semicolons,
    // quotes, comment marker and CRLF inside it.
    ASSERT_TRUE(db.ExecuteBatch("INSERT INTO wb_page_log (url) VALUES (" + TDb::QuoteText(tricky) +
                                ");\n"));
    auto rows = db.Query("SELECT url FROM wb_page_log WHERE url = ? ORDER BY id", {tricky});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->RowCount(), 2);
    EXPECT_EQ(rows->FieldAsString(0), tricky);
    // The literal form stores exactly the bytes a bound value stores.
    auto same = db.Query("SELECT COUNT(DISTINCT hex(url)) AS n FROM wb_page_log");
    // A single distinct hex form across both rows shows that the two paths stored identical bytes.
    EXPECT_EQ(same->AsInteger("n"), 1);
    // wb_fav is still empty, so the DROP inside the text never ran.
    EXPECT_EQ(Count("wb_fav"), 0);
}

TEST_F(TDbTest, EmptyResultIsATableWithoutColumns) {
    auto table = db.Query("SELECT * FROM wb_fav WHERE id = -1");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RowCount(), 0);
    EXPECT_TRUE(table->Eof());
    // With no rows there are no columns either, so even a real column name throws.
    EXPECT_FALSE(table->Next());
    try {
        table->FieldIndex("id");
        FAIL();
    } catch (const ESQLiteException& e) {
        EXPECT_STREQ(e.what(), "Field id Not found. Empty dataset");
    }
    // A bad table and empty SQL both give null rather than an empty result.
    EXPECT_EQ(db.Query("SELECT * FROM no_such_table"), nullptr);
    EXPECT_EQ(db.Query(""), nullptr);
}

TEST_F(TDbTest, ColumnKindsFollowTheExactDeclaredType) {
    ASSERT_TRUE(db.Execute("INSERT INTO wb_fav (fav_name, fav_url, ranking) VALUES ('n', 'u', 3)"));
    ASSERT_TRUE(
        db.Execute("INSERT INTO wb_history (site_name, site_url, create_time, isclose) VALUES "
                   "('t', 'u', 1700000000, 0)"));
    auto fav = db.Query("SELECT id, ranking, COUNT(id) AS c, 2.5 AS f, NULL AS z FROM wb_fav");
    ASSERT_TRUE(fav);
    // "int" is not an integer kind; ids read as the same decimal text whatever their kind.
    EXPECT_EQ(fav->AsString("ID"), "47");
    EXPECT_EQ(fav->AsString("ranking"), "3");
    // AsInteger refuses the ranking column even though its text reads 3.
    EXPECT_THROW(fav->AsInteger("ranking"), ESQLiteException);
    EXPECT_EQ(fav->AsInteger("c"), 1);
    EXPECT_EQ(fav->AsString("f"), "2.5");
    EXPECT_EQ(fav->AsString("z"), "");
    // NULL reads as empty text and as 0.
    EXPECT_EQ(fav->AsInteger("z"), 0);
    try {
        fav->FieldIndex("missing");
        FAIL();
    } catch (const ESQLiteException& e) {
        EXPECT_STREQ(e.what(), "Field not found in dataset: missing");
    }
    auto history = db.Query("SELECT id, create_time FROM wb_history");
    EXPECT_EQ(history->AsInteger("create_time"), 1700000000);
    EXPECT_EQ(history->AsInteger("id"), 1);
    // Once Next moves past the only row, any field read throws.
    history->Next();
    try {
        history->FieldAsString(0);
        FAIL();
    } catch (const ESQLiteException& e) {
        EXPECT_STREQ(e.what(), "Table is at End of File");
    }
}

TEST_F(TDbTest, LegacyCodePageTextReadsBackAsUtf8) {
    // A row written by an older system in code page 936 ("中文网").
    ASSERT_TRUE(db.Execute("INSERT INTO wb_page_log (url) VALUES (CAST(X'D6D0CEC4CDF8' AS TEXT))"));
    ASSERT_TRUE(db.Execute("INSERT INTO wb_page_log (url) VALUES (?)", {"中文网"}));
    auto rows = db.Query("SELECT url FROM wb_page_log ORDER BY id");
    // The legacy-encoded first row reads back equal to the UTF-8 second row, which was bound as a
    // value.
    EXPECT_EQ(rows->FieldAsString(0), "中文网");
    rows->Next();
    EXPECT_EQ(rows->FieldAsString(0), "中文网");
}

TEST_F(TDbTest, WritesFromManyThreadsAllLand) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Four threads each make 100 inserts and 100 counts on the one TDb, so 4 × 100 = 400 rows must
    // land with no call failing.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                if (!db.Execute("INSERT INTO wb_page_log (url) VALUES (?)",
                                {std::to_string(t * 1000 + i)}))
                    ++failures;
                if (!db.Query("SELECT COUNT(*) FROM wb_page_log")) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Count("wb_page_log"), 400);
}

TEST(TDbMissingFile, EverythingFailsQuietlyAndTheProgramGoesOn) {
    TTempDir dir;
    TDb db;
    // Open fails on an absent file without creating it, yet DbPath still keeps the path.
    EXPECT_FALSE(db.Open(dir.File("absent.dat")));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.DbPath(), dir.File("absent.dat"));
    EXPECT_EQ(db.Query("SELECT 1"), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(db.Execute("INSERT INTO wb_page_log (url) VALUES ('x')"));
    EXPECT_FALSE(db.ExecuteBatch("INSERT INTO wb_page_log (url) VALUES ('x');"));
    // Each write attempt still prints its SQL to stderr, one line each, even with no database
    // open.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "INSERT INTO wb_page_log (url) VALUES ('x')\nINSERT INTO wb_page_log (url) VALUES "
              "('x');\n");
    // LastInsertId is 0 when nothing was ever inserted.
    EXPECT_EQ(db.LastInsertId(), 0);
    EXPECT_TRUE(dir.ReadFile("absent.dat").empty());  // no file was created
}
