/*
 * Loads TConfig from a copy of the shipped database and checks its defaults, how stored text is
 * parsed into typed fields, and how SetValue writes. The fixture's Store writes raw cfg_value text
 * straight into wb_config, so Load sees exactly what a stored file could hold.
 */
#include <gtest/gtest.h>

#include "store/TConfig.h"
#include "store/TDb.h"
#include "support/TTempDir.h"

namespace {

class TConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.Open(dir.CopyShippedDatabase())); }
    void Store(int key, const std::string& raw) {
        ASSERT_TRUE(db.Execute("UPDATE wb_config SET cfg_value = ? WHERE cfg_key = ?", {raw, key}));
    }
    TTempDir dir;
    TDb db;
};

}  // namespace

TEST_F(TConfigTest, LoadsTheShippedValues) {
    TConfig config(db);
    config.Load();
    EXPECT_EQ(config.SkinIndex, 0);
    EXPECT_EQ(config.StartupMode, 1);
    EXPECT_EQ(config.HomePage, "");
    // Windows a page opens on its own are refused, and offered.
    EXPECT_TRUE(config.FilterPopups);
    EXPECT_TRUE(config.BossKeyEnabled);
    EXPECT_EQ(config.BossKey, 32856);
    EXPECT_EQ(config.DownloadFolderMode, 0);
    EXPECT_TRUE(config.DownloadSound);
    EXPECT_TRUE(config.DownloadDeletePrompt);
    EXPECT_FALSE(config.HotKeysDisabled);
    EXPECT_FALSE(config.DefaultBrowserCheck);
    // A new profile keeps its history at exit until the user asks otherwise.
    EXPECT_FALSE(config.ClearOnExit);
    // Not shipped: the default until the user picks a time; "0" is never.
    EXPECT_EQ(config.TabSleepMinutes, TConfig::kDefaultTabSleepMinutes);
    // The value is written through SetValue and shows in the field only after a fresh Load.
    ASSERT_TRUE(config.SetValue(TConfig::kTabSleepMinutes, "0"));
    config.Load();
    EXPECT_EQ(config.TabSleepMinutes, 0);
}

TEST_F(TConfigTest, TextFormsOfTheStoredValues) {
    // Parsed from the leading digits, so "12abc" gives 12, while a non-number such as "x" gives 0.
    Store(1, "12abc");
    // 257 - 256 = 1 is the StartupMode read below.
    Store(2, "257");  // low 8 bits
    Store(3, "  http://home.example/  ");
    Store(4, "true");   // only "1" is true
    // 65537 - 65536 = 1 is the BossKey read below.
    Store(6, "65537");  // low 16 bits
    Store(7, "x");
    // The spaces around the 1 are trimmed, so DownloadSound stays true.
    Store(9, " 1 ");
    TConfig config(db);
    config.Load();
    EXPECT_EQ(config.SkinIndex, 12);
    EXPECT_EQ(config.StartupMode, 1);
    EXPECT_EQ(config.HomePage, "http://home.example/");
    EXPECT_FALSE(config.FilterPopups);
    EXPECT_EQ(config.BossKey, 1);
    EXPECT_EQ(config.DownloadFolderMode, 0);
    EXPECT_TRUE(config.DownloadSound);
}

TEST_F(TConfigTest, SetValueUpdatesOrInsertsAndKeepsQuotes) {
    TConfig config(db);
    EXPECT_TRUE(config.SetValue(TConfig::kDownloadFolder, "/home/o'brien/下载/"));
    EXPECT_EQ(config.GetValue(TConfig::kDownloadFolder), "/home/o'brien/下载/");

    // With the ClearOnExit row deleted, Load falls back to false and GetValue to empty text;
    // SetValue then inserts the row, which brings the count back to 14.
    ASSERT_TRUE(db.Execute("DELETE FROM wb_config WHERE cfg_key = 14"));
    config.Load();
    EXPECT_FALSE(config.ClearOnExit);
    EXPECT_EQ(config.GetValue(TConfig::kClearOnExit), "");
    EXPECT_TRUE(config.SetValue(TConfig::kClearOnExit, TConfig::BoolText(true)));
    config.Load();
    EXPECT_TRUE(config.ClearOnExit);
    auto rows = db.Query("SELECT COUNT(*) AS n FROM wb_config");
    EXPECT_EQ(rows->AsInteger("n"), 14);
}

// An absent file leaves the database unopened: Load leaves the fields checked below at zero, false
// or empty, and SetValue reports failure.
TEST(TConfigNoDatabase, MissingKeysReadEmptyAndSavesFail) {
    TDb db;
    TTempDir dir;
    db.Open(dir.File("absent.dat"));
    TConfig config(db);
    config.Load();
    EXPECT_EQ(config.BossKey, 0);
    EXPECT_FALSE(config.BossKeyEnabled);
    EXPECT_EQ(config.HomePage, "");
    EXPECT_FALSE(config.SetValue(TConfig::kHomePage, "x"));
}
