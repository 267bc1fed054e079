#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "common/TimeUtils.h"

namespace {

// Runs the test body in a named time zone and restores the previous one afterwards.
class TZoneGuard {
public:
    explicit TZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TZoneGuard() {
        if (had_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

}  // namespace

TEST(TimeUtils, EncodeDecodeRoundTrip) {
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1970, 1, 1), 25569.0);
    int y, m, d, h, n, s;
    DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59), y, m, d, h, n, s);
    EXPECT_EQ(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) + " " +
                  std::to_string(h) + ":" + std::to_string(n) + ":" + std::to_string(s),
              "2024-2-29 23:59:59");
    EXPECT_DOUBLE_EQ(StartOfDay(EncodeDateTime(2026, 5, 6, 13, 14, 15)),
                     EncodeDateTime(2026, 5, 6));
}

TEST(TimeUtils, LocalTimeInZonesWithAndWithoutDaylightSaving) {
    const struct {
        const char* zone;
        int y, m, d, h, n;
        int64_t unix;
    } cases[] = {
        {"Asia/Shanghai", 2026, 1, 15, 12, 0, 1768449600},
        {"America/New_York", 2026, 7, 1, 12, 0, 1782921600},   // summer time
        {"America/New_York", 2026, 3, 8, 3, 30, 1772955000},   // just after clocks go forward
        {"America/New_York", 2026, 11, 1, 1, 30, 1793511000},  // twice that night: the first
        {"UTC", 1970, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TZoneGuard zone(c.zone);
        EXPECT_EQ(LocalDateTimeToUnix(EncodeDateTime(c.y, c.m, c.d, c.h, c.n)), c.unix) << c.zone;
        EXPECT_DOUBLE_EQ(UnixToLocalDateTime(c.unix), EncodeDateTime(c.y, c.m, c.d, c.h, c.n))
            << c.zone;
    }
}

TEST(TimeUtils, RoundTripIsExactAcrossAYear) {
    for (const char* zone :
         {"Asia/Shanghai", "America/New_York", "Europe/Berlin", "Australia/Lord_Howe"}) {
        TZoneGuard guard(zone);
        // Every 7 hours and 13 seconds through 2026, so all hours and both seasons come up.
        for (int64_t t = 1767225600; t < 1767225600 + 366LL * 86400; t += 7 * 3600 + 13) {
            const TDateTime local = UnixToLocalDateTime(t);
            const int64_t back = LocalDateTimeToUnix(local);
            // Only the repeated hour after clocks go back has two answers; the earlier is kept.
            if (back != t) {
                EXPECT_EQ(UnixToLocalDateTime(back), local) << zone << " " << t;
                EXPECT_LT(back, t) << zone << " " << t;
            }
        }
    }
}
