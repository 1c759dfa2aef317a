// Two-digit years, as every log and the archive write them: the century window that places them
// (80-99 are 1980-1999, 00-79 are 2000-2079) and the leap years of the full years.
#pragma once

namespace century_window {

// The two-digit years that belong to the 2000s.
constexpr bool in_2000s(int two_digit_year) {
    return two_digit_year >= 0 && two_digit_year < 80;
}

// The full year of a two-digit year from 0 to 99.
constexpr int full_year(int two_digit_year) {
    return (in_2000s(two_digit_year) ? 2000 : 1900) + two_digit_year;
}

// The Gregorian rule: every fourth year, but not the hundredth unless also the four hundredth.
constexpr bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static_assert(full_year(80) == 1980 && full_year(99) == 1999 && full_year(0) == 2000 &&
              full_year(79) == 2079);

} // namespace century_window
