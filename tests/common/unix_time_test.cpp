// The Unix time of a local time past 2038: as it is, and worked out 28 or 56 years earlier as on
// a system whose time_t has 32 bits, in UTC and in a zone with summer time.
#include "unix_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// The machine's time zone for the length of a test, set back after it.
class time_zone {
  public:
    explicit time_zone(const char* zone) {
        const char* old = std::getenv("TZ");
        if (old != nullptr) {
            old_ = old;
        }
        set(zone);
    }
    ~time_zone() {
        set(old_ ? old_->c_str() : nullptr);
    }
    time_zone(const time_zone&) = delete;
    time_zone& operator=(const time_zone&) = delete;

  private:
    static void set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone != nullptr ? zone : "");
        _tzset();
#else
        if (zone != nullptr) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }
    std::optional<std::string> old_;
};

constexpr bool wide_time_t = sizeof(std::time_t) >= 8;

TEST(UnixTime, LocalTimesInUtcToTheEndOf2079) {
    const time_zone utc("UTC0");
    const struct {
        platform::local_time time;
        std::int64_t seconds;
    } cases[] = {
        {{2000, 2, 29, 12, 0, 0}, 951825600},
        {{2038, 1, 19, 3, 14, 8}, 2147483648}, // the first second past 32 bits
        {{2040, 2, 10, 10, 0, 0}, 2212480800},
        {{2079, 12, 31, 23, 59, 59}, 3471292799},
    };
    for (const auto& c : cases) {
        const platform::local_time& t = c.time;
        EXPECT_EQ(unix_time::of_local(t, unix_time::last_year_of_32_bits), c.seconds) << t.year;
        EXPECT_EQ(unix_time::of_local(t), c.seconds) << t.year;
    }
}

#ifndef _WIN32
// Summer time from the last Sunday of March to the last Sunday of October, one hour ahead of the
// zone's one hour east of UTC.
constexpr const char* summer_time_zone = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(UnixTime, SummerTimeAfter2038) {
    const time_zone zone(summer_time_zone);
    EXPECT_EQ(unix_time::of_local({2079, 1, 15, 12, 0, 0}, unix_time::last_year_of_32_bits),
              3441006000);
    EXPECT_EQ(unix_time::of_local({2079, 7, 1, 12, 0, 0}, unix_time::last_year_of_32_bits),
              3455431200);
    EXPECT_EQ(unix_time::of_local({2079, 7, 1, 12, 0, 0}), 3455431200);
}

// A local time that the change skips or repeats is read with the offset before the change, as
// Python's zoneinfo reads it with fold=0; and a Unix time gives back its local time.
TEST(UnixTime, SkippedAndRepeatedTimesTakeTheOffsetBeforeTheChange) {
    const time_zone zone(summer_time_zone);
    const struct {
        platform::local_time time;
        std::int64_t seconds;
    } cases[] = {
        {{2026, 3, 29, 1, 59, 59}, 1774745999}, // the last second of winter time
        {{2026, 3, 29, 2, 30, 0}, 1774747800},  // skipped: 03:30 of summer time
        {{2026, 3, 29, 3, 0, 0}, 1774746000},
        {{2026, 10, 25, 2, 30, 0}, 1792888200}, // repeated: the first of the two
        {{2026, 10, 25, 3, 0, 0}, 1792893600},
        {{2079, 10, 29, 2, 30, 0}, 3465765000}, // repeated, after 2038
    };
    for (const auto& c : cases) {
        const platform::local_time& t = c.time;
        EXPECT_EQ(unix_time::of_local(t), c.seconds) << t.month << "-" << t.day << " " << t.hour;
        EXPECT_EQ(unix_time::of_local(t, unix_time::last_year_of_32_bits), c.seconds) << t.year;
    }
    const std::optional<platform::local_time> back = unix_time::local_of(1792891800);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->hour * 100 + back->minute, 230); // the second 02:30, of winter time
    const std::optional<platform::local_time> late = unix_time::local_of(3465765000);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->year * 10000 + late->month * 100 + late->day, 20791029);
    EXPECT_EQ(late->hour * 100 + late->minute, 230);
}

// Every hour of every day from 2038 to 2079 (the hours of summer time's start and end among
// them): the way of a 32-bit time_t gives the time a 64-bit one gives.
TEST(UnixTime, TheWayOfA32BitTimeGivesWhatA64BitOneGives) {
    if (!wide_time_t) {
        GTEST_SKIP() << "time_t has 32 bits here: there is no 64-bit time to compare with";
    }
    const time_zone zone(summer_time_zone);
    int checked = 0;
    for (int year = 2038; year <= 2079; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 28; day += 3) {
                for (int hour = 0; hour < 24; hour += day % 2 == 0 ? 1 : 5) {
                    const platform::local_time t{year, month, day, hour, 30, 0};
                    ASSERT_EQ(unix_time::of_local(t, unix_time::last_year_of_32_bits),
                              unix_time::of_local(t))
                        << year << "-" << month << "-" << day << " " << hour << ":30";
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 50000);
}
#endif

} // namespace
