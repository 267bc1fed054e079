/*
 * Checks the plain helpers behind the favorites bar. These cover how user and fixed favorites are
 * merged and tagged, how a caption is shortened to fit a pixel width, and how a list item is moved
 * before or after another. They also cover which half of a button a drop lands on, the ranking
 * script built from row ids and the text of an import report. Each helper is called with plain
 * values, with no database or window.
 */
#include <gtest/gtest.h>

#include "store/ui/FavoritesLogic.h"

using namespace FavoritesLogic;

TEST(FavoritesLogicTest, FixedFavoritesComeFirstWithTagsAfterTheUsers) {
    std::vector<TFavInfo> user(2);
    user[0].FavName = "a";
    user[0].FavUrl = "http://a/";
    user[1].FavName = "b";
    user[1].FavUrl = "http://b/";
    // Only objects with both a name and an address count. The bare 5 and the entry without fav_url
    // are dropped without using up a tag, so F0 and F1 get tags 2 and 3 after the two user
    // entries, yet they come first in the list.
    const auto fixed = nlohmann::json::parse(
        R"([{"fav_name":"F0","fav_url":"http://f0/"}, 5, {"fav_name":"no address"},
            {"fav_name":"F1","fav_url":"http://f1/"}])");
    const auto entries = BarEntries(user, fixed);
    std::vector<std::string> shown;
    for (const TEntry& e : entries)
        shown.push_back(std::to_string(e.tag) + ":" + e.title + (e.fixed ? "*" : ""));
    EXPECT_EQ(shown, (std::vector<std::string>{"2:F0*", "3:F1*", "0:a", "1:b"}));
    // A fixed list that is not an array adds nothing; the two user entries remain.
    EXPECT_EQ(BarEntries(user, nlohmann::json("not an array")).size(), 2u);
    EXPECT_TRUE(BarEntries({}, nlohmann::json::array()).empty());
}

TEST(FavoritesLogicTest, ACaptionTooWideIsCutAtTheEndWithAnEllipsis) {
    // Ten pixels a character.
    const auto width = [](const QString& text) { return text.size() * 10; };
    EXPECT_EQ(FitCaption(QStringLiteral("short"), width), QStringLiteral("short"));
    EXPECT_EQ(FitCaption(QStringLiteral("新浪网首页新闻"), width), QStringLiteral("新浪网首页新闻"));
    // Nineteen units would be 190 px; the cut result keeps eleven characters plus the ellipsis, 12
    // units or 120 px, within the default limit.
    EXPECT_EQ(FitCaption(QStringLiteral("a much longer title"), width),
              QStringLiteral("a much long…"));
    // A character outside the basic plane is cut whole, never half a surrogate pair.
    const QString emoji = QStringLiteral("abcd") + QString::fromUcs4(U"\U0001F600") +
                          QStringLiteral("e");
    // The whole string is seven units (the emoji takes two), or 70 px, over the limit of 50. abcd
    // plus the ellipsis is exactly 50 px, so a width equal to the limit still fits.
    EXPECT_EQ(FitCaption(emoji, width, 50), QStringLiteral("abcd…"));
    EXPECT_EQ(FitCaption(QString(), width), QString());
}

TEST(FavoritesLogicTest, MovesAndDropSides) {
    const std::vector<int> list = {0, 1, 2, 3};
    struct TCase {
        int from, to;
        bool after;
        std::vector<int> expected;
    };
    // From 2 to 0, before gives 2,0,1,3 and after gives 0,2,1,3. Moving an item onto itself, or
    // from an index past the end, leaves the list unchanged.
    const std::vector<TCase> cases = {
        {2, 0, false, {2, 0, 1, 3}}, {2, 0, true, {0, 2, 1, 3}}, {0, 3, true, {1, 2, 3, 0}},
        {0, 3, false, {1, 2, 0, 3}}, {1, 1, true, {0, 1, 2, 3}}, {5, 1, true, {0, 1, 2, 3}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Moved(list, c.from, c.to, c.after), c.expected) << c.from << "->" << c.to;
    // With 100 and 20 the split lies between 110 and 111, the middle of a 20-pixel span starting
    // at 100; the middle itself counts as before.
    EXPECT_FALSE(DropsAfter(110, 100, 20));
    EXPECT_TRUE(DropsAfter(111, 100, 20));
}

TEST(FavoritesLogicTest, RankingScriptNumbersRowsAndLeavesOutBadIds) {
    // Rows are numbered by their place in the input, not by how many were written: the non-numeric
    // id at place 3 is skipped, so id 9 gets ranking 4. Each statement ends in a bare carriage
    // return.
    EXPECT_EQ(RankingScript({"47", "12", "x; DROP TABLE wb_fav", "9"}),
              "UPDATE wb_fav SET ranking = 1 WHERE id = 47;\r"
              "UPDATE wb_fav SET ranking = 2 WHERE id = 12;\r"
              "UPDATE wb_fav SET ranking = 4 WHERE id = 9;\r");
    EXPECT_EQ(RankingScript({}), "");
}

TEST(FavoritesLogicTest, ImportReportSaysWhatHappened) {
    struct TCase {
        TFavImportResult result;
        bool success;
        std::vector<QString> says;
    };
    TFavImportResult mixed;
    mixed.ok = true;
    mixed.added = 3;
    mixed.skipped = 2;
    mixed.folders = 2;
    mixed.notWeb = 1;
    mixed.failed = 1;
    TFavImportResult nothing;
    nothing.ok = true;
    TFavImportResult tooLarge;
    tooLarge.tooLarge = true;
    TFavImportResult onlyScripts;
    onlyScripts.ok = true;
    onlyScripts.notWeb = 4;
    const std::vector<TCase> cases = {
        {mixed,
         true,
         {"收藏夹导入成功！", "新增 3 个收藏和 2 个文件夹", "2 个已在同一文件夹中", "1 个非网页地址", "1 个未能保存"}},
        {nothing, false, {"收藏夹导入失败！", "没有找到任何收藏"}},
        {tooLarge, false, {"收藏夹导入失败！", "128 MB"}},
        {TFavImportResult{}, false, {"收藏夹导入失败！", "无法读取"}},
        {onlyScripts, false, {"收藏夹导入失败！", "新增 0 个", "4 个非网页地址"}},
    };
    for (const TCase& c : cases) {
        // In these cases success follows ok together with a nonzero added count: an ok result with
        // nothing added, or with only non-web addresses, still reports failure.
        EXPECT_EQ(ImportSucceeded(c.result), c.success);
        const QString text = ImportReport(c.result);
        for (const QString& part : c.says) EXPECT_TRUE(text.contains(part)) << text.toStdString();
    }
}
