#include "store/ui/HistoryRanges.h"

namespace HistoryRanges {

TRange Latest(int64_t now) {
    return {now - kSpan, now};
}

// An arrow goes two days along when that window holds history; across a longer gap it goes
// on to the next day with history, so no history is out of reach.
TRange Earlier(const TRange& shown, int64_t nearest) {
    if (nearest == 0) return shown;
    if (nearest >= shown.from - kSpan) return {shown.from - kSpan, shown.to - kSpan};
    return {nearest - kSpan + 1, nearest};
}

TRange Later(const TRange& shown, int64_t nearest) {
    if (nearest == 0) return shown;
    if (nearest <= shown.to + kSpan) return {shown.from + kSpan, shown.to + kSpan};
    return {nearest, nearest + kSpan - 1};
}

}  // namespace HistoryRanges
