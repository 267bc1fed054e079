#pragma once

#include <cstdint>

// The two-day windows the history window shows, in Unix seconds.
namespace HistoryRanges {

constexpr int64_t kSpan = 2 * 86400;

struct TRange {
    int64_t from = 0;
    int64_t to = 0;
};

// "最后": the two days up to now.
TRange Latest(int64_t now);
// "向前" (earlier) and "向后" (later): the two days next to the shown window that hold history.
// nearest is the latest visit before the window (earlier) or the earliest after it (later),
// 0 when there is none; then the window stays.
TRange Earlier(const TRange& shown, int64_t nearest);
TRange Later(const TRange& shown, int64_t nearest);

}  // namespace HistoryRanges
