/*
 * Checks the calendar functions against tables of dates with known answers, one table for each
 * test. A failing row prints its own values where the message adds them, and the loop goes on to
 * the next. The rows sit at the edges: leap days, turns of the year, centuries and arguments out
 * of range.
 */
#include "day_arithmetic.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

// The year is taken as it stands, with no century added: 0 is a leap year as a multiple of 400,
// while 1900 is not.
TEST(DayArithmetic, LeapYearsArePlainNumbers) {
    const struct {
        int year;
        int leap;
    } cases[] = {{96, 1}, {0, 1}, {95, 0}, {2000, 1}, {1900, 0}, {1996, 1}, {2100, 0}, {-4, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(is_leap_year(c.year), c.leap) << c.year;
    }
}

// In 96, 1 March is 31 + 29 + 1 = 61. Month 99 adds no days of months, but counts as after
// February, so 5/99/96 gives 5 + 1 = 6.
TEST(DayArithmetic, DayOfYear) {
    const struct {
        int day, month, year, expected;
    } cases[] = {
        {31, 12, 96, 366},
        {31, 12, 95, 365},
        {29, 2, 96, 60},
        {1, 3, 96, 61},
        {1, 3, 95, 60},
        {1, 1, 94, 1},
        {31, 1, 94, 31},
        // Months outside the table contribute no days of their own and read nothing out of range.
        {5, 0, 94, 5},
        {5, 14, 94, 5},
        {5, -3, 94, 5},
        {5, 99, 96, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(day_of_year(c.day, c.month, c.year), c.expected)
            << c.day << "/" << c.month << "/" << c.year;
    }
}

TEST(DayArithmetic, DaysBetweenInEitherOrder) {
    const struct {
        int d1, m1, y1, d2, m2, y2, expected;
    } cases[] = {
        {31, 12, 93, 1, 1, 94, 1},         {1, 1, 94, 1, 1, 94, 0},
        {1, 1, 94, 31, 12, 94, 364},       {28, 2, 96, 1, 3, 96, 2},
        {28, 2, 95, 1, 3, 95, 1},          {20, 12, 96, 5, 1, 97, 16},
        {1, 6, 96, 1, 6, 97, 365},         {31, 12, 95, 1, 1, 97, 367},
        {15, 12, 95, 10, 1, 97, 392},      {31, 12, 1999, 1, 1, 2000, 1},
        {1, 1, 1980, 31, 12, 2079, 36524},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(days_between(c.d1, c.m1, c.y1, c.d2, c.m2, c.y2), c.expected)
            << c.d1 << "/" << c.m1 << "/" << c.y1 << " - " << c.d2 << "/" << c.m2 << "/" << c.y2;
        // The distance has no sign: swapping the dates gives the same number.
        EXPECT_EQ(days_between(c.d2, c.m2, c.y2, c.d1, c.m1, c.y1), c.expected);
    }
}

// 80 to 99 belong to the 1900s and 0 to 79 to the 2000s; numbers outside 0 to 99 come back
// unchanged.
TEST(DayArithmetic, CenturyWindowForTwoDigitYears) {
    const struct {
        int year, expected;
    } cases[] = {{80, 1980}, {99, 1999}, {0, 2000}, {79, 2079}, {94, 1994}, {-5, -5}, {100, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(century_year(c.year), c.expected) << c.year;
    }
}

} // namespace
} // namespace vantor
