/*
 * Exercises the history window's two-day paging and the range arithmetic behind it.
 * HistoryRangesTest checks Earlier and Later directly on day-aligned numbers, while the fixture
 * drives a real TFormManageHistory over a THistory backed by a copy of the shipped database. The
 * fixture's clock feeds THistory's Now, so VisitAt stamps each visit with a chosen time, and each
 * window's Now is pinned to the fixed now so that "latest" never drifts. Every Navigate is
 * followed by Go's wait, because loading finishes later and the model is read only after it
 * settles.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "common/TimeUtils.h"
#include "store/TDb.h"
#include "store/THistory.h"
#include "store/ui/HistoryRanges.h"
#include "store/ui/TFormManageHistory.h"
#include "store/ui/THistoryListModel.h"
#include "support/TTempDir.h"
#include "support/UiTestHelpers.h"

namespace {

constexpr int64_t kDay = 86400;

class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.Open(dir.CopyShippedDatabase()));
        // Fixed reference time of 15:00 local; the first row's displayed 14:00 below is the today
        // visit, one hour earlier.
        now = LocalDateTimeToUnix(EncodeDateTime(2026, 6, 10, 15, 0, 0));
        history.Now = [this] { return clock; };
    }
    // Sets the clock before adding, so the stored visit time is exactly when.
    void VisitAt(int64_t when, const std::string& url) {
        clock = when;
        ASSERT_TRUE(history.Add({"", "标题 " + url, url, 0, false}));
    }
    // Collects site URLs in model row order, which the assertions compare as the listed order,
    // newest first.
    static std::vector<std::string> Listed(TFormManageHistory& window) {
        std::vector<std::string> urls;
        for (int i = 0; i < window.Model()->rowCount(); ++i)
            urls.push_back(window.Model()->Row(i).SiteUrl);
        return urls;
    }
    // Returns only after loading ends and the latest button is enabled, so the caller reads a
    // finished model; a wait that is never met fails through ASSERT_TRUE.
    static void Go(TFormManageHistory& window, TFormManageHistory::TMove move) {
        window.Navigate(move);
        ASSERT_TRUE(WaitUntil(
            [&] { return !window.Loading() && window.bsSkinSpeedButtonLastest->isEnabled(); }));
    }

    TTempDir dir;
    TDb db;
    THistory history{db};
    // Fixed time each window treats as the present.
    int64_t now = 0;
    // Time THistory stamps on the next added visit; only VisitAt changes it.
    int64_t clock = 0;
};

}  // namespace

TEST(HistoryRangesTest, ArrowsMoveTwoDaysOrAcrossAGapToTheNextHistory) {
    using namespace HistoryRanges;
    // The shown window is days 1000 to 1002. Earlier with nearest at 999 days lies within the two
    // days before, so the window slides back to 998–1000. With nearest at 990 the gap is jumped:
    // the window ends at that visit and starts two days minus one second before it, 988d+1. A
    // nearest of 0 means no visit, and the range is unchanged. Later mirrors this: 1003 slides to
    // 1002–1004, and 1010 jumps to 1010 through 1012d−1.
    const TRange shown{1000 * kDay, 1002 * kDay};
    struct TCase {
        bool earlier;
        int64_t nearest;
        TRange expected;
    };
    const std::vector<TCase> cases = {
        {true, 999 * kDay, {998 * kDay, 1000 * kDay}},
        {true, 990 * kDay, {988 * kDay + 1, 990 * kDay}},
        {true, 0, shown},
        {false, 1003 * kDay, {1002 * kDay, 1004 * kDay}},
        {false, 1010 * kDay, {1010 * kDay, 1012 * kDay - 1}},
        {false, 0, shown},
    };
    for (const TCase& c : cases) {
        const TRange got = c.earlier ? Earlier(shown, c.nearest) : Later(shown, c.nearest);
        // Streams the nearest value so a failing case can be told apart.
        EXPECT_EQ(got.from, c.expected.from) << c.nearest;
        EXPECT_EQ(got.to, c.expected.to) << c.nearest;
    }
}

TEST_F(HistoryWindowTest, WindowsOfTwoDaysReachEveryVisit) {
    VisitAt(now - 9 * kDay, "http://last-week/");
    VisitAt(now - kDay, "http://yesterday/");
    VisitAt(now - 3600, "http://today/");
    TFormManageHistory window(nullptr, history, dir.Path());
    window.Now = [this] { return now; };
    window.show();  // shows the latest two days
    // The visit nine days back lies outside the latest two days, so only two rows load.
    ASSERT_TRUE(WaitUntil([&] { return window.Model()->rowCount() == 2; }));
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"http://today/", "http://yesterday/"}));
    EXPECT_EQ(window.Model()->data(window.Model()->index(0, 0), Qt::DisplayRole).toString(),
              QStringLiteral("2026-06-10 14:00"));
    QApplication::processEvents();
    SaveShot(&window, "history_window.png");

    // Earlier: across the gap to last week; earlier still: nothing there, the list stays.
    Go(window, TFormManageHistory::TMove::Earlier);
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"http://last-week/"}));
    Go(window, TFormManageHistory::TMove::Earlier);
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"http://last-week/"}));
    // Later: across the gap again, to the two days from yesterday's visit.
    Go(window, TFormManageHistory::TMove::Later);
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"http://today/", "http://yesterday/"}));
    // Latest must bring back the same two rows wherever paging left off.
    Go(window, TFormManageHistory::TMove::Latest);
    EXPECT_EQ(Listed(window).size(), 2u);

    std::vector<std::string> opened;
    window.OpenInNewTab = [&opened](const std::string& url) { opened.push_back(url); };
    // Row 1 is yesterday's visit; the click selects it, then the double click opens it through the
    // OpenInNewTab hook and the window stays open.
    const QRect second = window.bsSkinListView1->visualRect(window.Model()->index(1, 1));
    QTest::mouseClick(window.bsSkinListView1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      second.center());
    QTest::mouseDClick(window.bsSkinListView1->viewport(), Qt::LeftButton, Qt::NoModifier,
                       second.center());
    EXPECT_EQ(opened, (std::vector<std::string>{"http://yesterday/"}));
    EXPECT_TRUE(window.isVisible());

    // Deleting the last row (with the Delete key) selects the one before it; the store loses
    // the row.
    window.bsSkinListView1->setCurrentIndex(window.Model()->index(1, 0));
    // Key events reach the view only while its window is active.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(window.bsSkinListView1, Qt::Key_Delete);
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"http://today/"}));
    EXPECT_EQ(window.bsSkinListView1->currentIndex().row(), 0);
    // Queries the store itself, so the check does not rest on the model.
    EXPECT_TRUE(history.GetRange(now - 2 * kDay, now).size() == 1);

    // Delete all asks first.
    WhenModal([](QWidget* modal) { ClickButton(modal, QStringLiteral("否")); });
    // The WhenModal handler answers the confirmation: declining leaves the row, and confirming
    // empties both the model and the store.
    window.ClearClick();
    EXPECT_EQ(window.Model()->rowCount(), 1);
    WhenModal([](QWidget* modal) { ClickButton(modal, QStringLiteral("是")); });
    window.ClearClick();
    EXPECT_EQ(window.Model()->rowCount(), 0);
    EXPECT_TRUE(history.GetRange(0, now).empty());
}
