// Civil dates as day numbers and back, weekdays and ISO dates.
//
// Implementation details: the day-number conversions count in eras of 400 years (146097 days),
// so that they are exact for every year without tables.
#include "archive/calendar.h"

#include <cstdio>

#include "century_window.h"

namespace nethist {

int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Checked before the table is indexed; the 0 means no day can fit such a month.
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && century_window::is_leap_year(year) ? 29 : days[month - 1];
}

// Counts years from March, so that a leap day ends its year and cannot shift the months after it.
int day_number(civil_date date) {
    const int y = date.month <= 2 ? date.year - 1 : date.year;
    // Rounds down for negative years too: y = -1 gives era -1 and year_of_era 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int year_of_era = y - era * 400;
    const int month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
    // The fraction gives the days before the month: 0 for March, 31 for April, 61 for May.
    const int day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

civil_date date_of_day(int day_number) {
    const int z = day_number + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int day_of_era = z - era * 146097;
    // Takes out the leap days before dividing: day 1460, a 29 February, gives 1459 / 365 = 3, not
    // 4.
    const int year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Inverts the month formula in day_number: day 30 gives 0 (March), day 31 gives 1 (April).
    const int month_from_march = (5 * day_of_year + 2) / 153;
    civil_date date;
    date.day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
    date.month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
    date.year = year_of_era + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

int weekday_of_day(int day_number) {
    // 1970-01-01 was a Thursday.
    const int from_monday = (day_number + 3) % 7;
    // The remainder keeps the sign: day -4 gives -1, hence 6, a Sunday.
    return from_monday < 0 ? from_monday + 7 : from_monday;
}

std::string iso_date(civil_date date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string iso_date_of_day(int day_number) {
    return iso_date(date_of_day(day_number));
}

} // namespace nethist
