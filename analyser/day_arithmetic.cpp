// Day arithmetic of the analyser over the shared century window and leap-year rule.
#include "day_arithmetic.h"

#include <array>
#include <utility>

#include "century_window.h"

namespace vantor {

namespace {

// Days in the months before each month of a common year; index 0 is a filler so that January
// is 1, index 13 is the length of the year.
constexpr std::array<int, 14> days_before_month = {0,   0,   31,  59,  90,  120, 151,
                                                   181, 212, 243, 273, 304, 334, 365};

} // namespace

int is_leap_year(int year) {
    return century_window::is_leap_year(year) ? 1 : 0;
}

int day_of_year(int day, int month, int year) {
    const bool in_table = month >= 0 && month < static_cast<int>(days_before_month.size());
    int number = (in_table ? days_before_month[static_cast<std::size_t>(month)] : 0) + day;
    if (month > 2) {
        number += is_leap_year(year);
    }
    return number;
}

int days_between(int day1, int month1, int year1, int day2, int month2, int year2) {
    if (year1 == year2) {
        const int difference = day_of_year(day1, month1, year1) - day_of_year(day2, month2, year2);
        return difference < 0 ? -difference : difference;
    }
    if (year1 > year2) {
        std::swap(day1, day2);
        std::swap(month1, month2);
        std::swap(year1, year2);
    }
    int days = day_of_year(31, 12, year1) - day_of_year(day1, month1, year1);
    for (int year = year1 + 1; year < year2; ++year) {
        days += 365 + is_leap_year(year);
    }
    return days + day_of_year(day2, month2, year2);
}

int century_year(int two_digit_year) {
    if (two_digit_year < 0 || two_digit_year > 99) {
        return two_digit_year;
    }
    return century_window::full_year(two_digit_year);
}

} // namespace vantor
