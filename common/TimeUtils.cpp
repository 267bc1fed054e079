/*
 * Converts between calendar fields and a fractional day count from 1899-12-30, and between that
 * count and local Unix seconds. Day counts are computed from 1970-01-01 and shifted by the epoch
 * offset, and decoding rounds to whole seconds first.
 */
#include "common/TimeUtils.h"

#include <cmath>
#include <ctime>
#include <initializer_list>

namespace {

// Days from 1970-01-01 to a civil date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years start in March, so the leap day ends a year: 1970-01-01 becomes year 1969, day 306,
    // and the sum comes to 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: month index 0..11 runs March to February, so January and February
// add one to the year.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

constexpr int64_t kDelphiEpochOffset = 25569;  // days from 1899-12-30 to 1970-01-01

}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kDelphiEpochOffset;
    return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute,
                    int& second) {
    // Whole seconds, rounded, so that 23:59:59.9999 does not fall back a second.
    const auto total = static_cast<int64_t>(std::llround(t * 86400.0));
    int64_t days = total / 86400;
    int64_t rest = total % 86400;
    // Floors negative totals: t = -0.25 gives total -21600, hence days -1 and rest 64800, which
    // decodes to 1899-12-29 18:00:00.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilFromDays(days - kDelphiEpochOffset, year, month, day);
    hour = static_cast<int>(rest / 3600);
    minute = static_cast<int>(rest / 60 % 60);
    second = static_cast<int>(rest % 60);
}

TDateTime NowLocal() {
    return UnixToLocalDateTime(static_cast<int64_t>(std::time(nullptr)));
}

TDateTime StartOfDay(TDateTime t) {
    int y, m, d, h, n, s;
    DecodeDateTime(t, y, m, d, h, n, s);
    // Decoding rounds, so a time within half a second of midnight yields the next day's midnight.
    return EncodeDateTime(y, m, d);
}

int64_t LocalDateTimeToUnix(TDateTime t) {
    std::tm tm{};
    int y, m, d, h, n, s;
    DecodeDateTime(t, y, m, d, h, n, s);
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = n;
    tm.tm_sec = s;
    // Try standard time first, then daylight time, and keep whichever reproduces the wall
    // clock; mktime's own guess for an ambiguous hour varies between C libraries.
    for (int dst : {1, 0}) {
        std::tm probe = tm;
        probe.tm_isdst = dst;
        const time_t result = std::mktime(&probe);
        // Daylight time (1) is probed before standard time. A probe counts only if mktime kept the
        // wall clock and the flag, so a wrong flag, which shifts the hour, is rejected, and a
        // repeated hour resolves to its daylight occurrence.
        if (probe.tm_hour == h && probe.tm_min == n && probe.tm_mday == d &&
            probe.tm_isdst == dst) {
            return static_cast<int64_t>(result);
        }
    }
    // No probe kept the wall clock, as for a time skipped when clocks go forward, so mktime
    // decides.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

TDateTime UnixToLocalDateTime(int64_t seconds) {
    const auto value = static_cast<time_t>(seconds);
    std::tm tm{};
    localtime_r(&value, &tm);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec);
}
