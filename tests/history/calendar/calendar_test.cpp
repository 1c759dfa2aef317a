// The calendar's arithmetic of months and ISO weeks.
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace nethist {
namespace {

int day_of(int year, int month, int day) {
    return day_number({year, month, day});
}

// The day is cut to the length of the month reached: 2026-01-31 less 2 months is in November 2025,
// which has 30 days, so the result is 2025-11-30. Year 0 is counted, which is how 13 months before
// January of year 1 end in December of year -1.
TEST(Calendar, MonthsBeforeKeepTheDayOrTakeTheLastOfTheMonth) {
    const struct {
        civil_date from;
        int months;
        civil_date expected;
    } cases[] = {
        {{2026, 12, 20}, 1, {2026, 11, 20}},
        {{2026, 3, 31}, 1, {2026, 2, 28}},
        {{2024, 3, 31}, 1, {2024, 2, 29}}, // leap year
        {{2026, 5, 31}, 1, {2026, 4, 30}},
        {{2026, 1, 15}, 1, {2025, 12, 15}}, // over the year end
        {{2026, 1, 31}, 2, {2025, 11, 30}},
        {{2024, 2, 29}, 12, {2023, 2, 28}}, // a year back from a leap day
        {{2024, 2, 29}, 48, {2020, 2, 29}},
        {{2000, 3, 31}, 1, {2000, 2, 29}}, // 2000 is a leap year, 1900 is not
        {{1900, 3, 31}, 1, {1900, 2, 28}},
        {{2026, 12, 20}, 0, {2026, 12, 20}},
        {{2026, 12, 20}, 12 * 30 + 1, {1996, 11, 20}},
        {{2025, 12, 31}, -2, {2026, 2, 28}}, // a negative count goes forward
        {{1, 1, 31}, 13, {-1, 12, 31}},      // before year 1 the months still count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso_date_of_day(months_before(day_number(c.from), c.months)),
                  iso_date(c.expected))
            << iso_date(c.from) << " - " << c.months;
    }
}

// An ISO week belongs to the year that holds its Thursday, so days around New Year can carry the
// year before or after: Sunday 2021-01-03 is still in 2020-W53, and Monday 2024-12-30 is already
// in 2025-W01.
TEST(Calendar, IsoWeeksAtYearEnds) {
    const struct {
        civil_date date;
        const char* week;
    } cases[] = {
        {{2021, 1, 3}, "2020-W53"},   {{2021, 1, 4}, "2021-W01"}, {{2026, 12, 20}, "2026-W51"},
        {{2026, 12, 28}, "2026-W53"}, {{2027, 1, 3}, "2026-W53"}, {{2027, 1, 4}, "2027-W01"},
        {{2024, 12, 30}, "2025-W01"}, {{1980, 1, 1}, "1980-W01"}, {{2079, 12, 31}, "2079-W52"},
        {{1999, 1, 3}, "1998-W53"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso_week_text(iso_week_of_day(day_number(c.date))), c.week) << iso_date(c.date);
    }
}

TEST(Calendar, IsoWeeksOfEveryDayAgreeWithTheCLibrary) {
#if defined(_WIN32) && !defined(_UCRT)
    GTEST_SKIP() << "this C library's strftime has no %G and %V";
#else
    for (int day = day_of(1980, 1, 1); day <= day_of(2079, 12, 31); ++day) {
        const civil_date date = date_of_day(day);
        std::tm t{};
        // std::tm counts years from 1900 and months from 0.
        t.tm_year = date.year - 1900;
        t.tm_mon = date.month - 1;
        t.tm_mday = date.day;
        // strftime works out %G and %V from the year, the weekday and the day of the year and does
        // not derive the last two from the date, so both must be set here. The calendar counts
        // from Monday as 0; Sunday, 6, becomes (6 + 1) % 7 = 0.
        t.tm_wday = (weekday_of_day(day) + 1) % 7; // from Sunday
        t.tm_yday = day - day_of(date.year, 1, 1);
        char text[32];
        ASSERT_GT(std::strftime(text, sizeof text, "%G-W%V", &t), 0u);
        ASSERT_EQ(iso_week_text(iso_week_of_day(day)), text) << iso_date(date);
    }
#endif
}

// Steps of 97 days leave a remainder of 6 when divided by 7, so each sample falls one weekday
// earlier than the last and seven in a row meet every weekday.
TEST(Calendar, WeekdaysAgreeWithTheCLibrary) {
    // The strftime test above takes the weekday from the calendar: check it on its own too.
    for (int day = day_of(1980, 1, 1); day <= day_of(2079, 12, 31); day += 97) {
        const civil_date date = date_of_day(day);
        std::tm t{};
        t.tm_year = date.year - 1900;
        t.tm_mon = date.month - 1;
        t.tm_mday = date.day;
        // Noon keeps a change to or from summer time from moving the result into a neighbouring
        // day; the -1 below leaves it to mktime to find out whether summer time applies.
        t.tm_hour = 12;
        t.tm_isdst = -1;
        // mktime ignores the weekday it is given and fills in its own, which the next line
        // compares.
        ASSERT_NE(std::mktime(&t), static_cast<std::time_t>(-1));
        ASSERT_EQ((weekday_of_day(day) + 1) % 7, t.tm_wday) << iso_date(date);
    }
}

} // namespace
} // namespace nethist
