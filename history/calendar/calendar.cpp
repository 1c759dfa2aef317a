// Civil dates as day numbers and back, weekdays and ISO dates.
//
// Implementation details: the day-number conversions count in eras of 400 years (146097 days),
// so that they are exact for every year without tables.
#include "calendar/calendar.h"

#include <cstdio>

#include "century_window.h"

namespace nethist {

// Dates travel through one plain day count: day_number and date_of_day convert each way, and
// weekdays, month steps and ISO weeks are worked out on that count. The text functions print dates
// and weeks, and parse_date_time reads a strict ISO form, checking days against the month lengths
// here before it converts. The functions share no state, so they can be called in any order.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && century_window::is_leap_year(year) ? 29 : days[month - 1];
}

// The date is not checked here, so callers must pass a real one. 1970-01-01 gives era 4 and day
// 135080 of it: 4 * 146097 + 135080 - 719468 = 0.
int day_number(civil_date date) {
    // Years are counted from March, so that the leap day falls at the end and shifts no later
    // month; January and February belong to the year before.
    const int y = date.month <= 2 ? date.year - 1 : date.year;
    // Division truncates toward zero, so negative years are moved down first: year -1 must fall in
    // era -1, not 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int year_of_era = y - era * 400;
    const int month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
    // Gives the days before each month counted from March: 0, 31, 61, 92 and so on.
    const int day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

civil_date date_of_day(int day_number) {
    const int z = day_number + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int day_of_era = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on an era's last day:
    // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const int year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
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
    // The remainder is negative before 1969-12-29: day -4 gives -1, which becomes 6, a Sunday.
    return from_monday < 0 ? from_monday + 7 : from_monday;
}

int months_before(int day, int months) {
    const civil_date date = date_of_day(day);
    // Months are counted from zero in one number, so that a step across a year's end needs no
    // special case.
    const int from_year_zero = date.year * 12 + (date.month - 1) - months;
    const int year = from_year_zero >= 0 ? from_year_zero / 12 : (from_year_zero - 11) / 12;
    const int month = from_year_zero - year * 12 + 1;
    const int last = days_in_month(year, month);
    return day_number({year, month, date.day < last ? date.day : last});
}

iso_week iso_week_of_day(int day) {
    // The week is the week-year's that holds its Thursday.
    const int thursday = day - weekday_of_day(day) + 3;
    const int year = date_of_day(thursday).year;
    // For 2021-01-03 the Thursday is 2020-12-31, 365 days after 1 January: 365 / 7 + 1 = week 53.
    return {year, (thursday - day_number({year, 1, 1})) / 7 + 1};
}

std::string iso_week_text(iso_week week) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-W%02d", week.year, week.week);
    return text;
}

std::string iso_date(civil_date date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string iso_date_of_day(int day_number) {
    return iso_date(date_of_day(day_number));
}

namespace {

// The number of `digits` digits at `at` in `text`, followed there by `separator` unless it is
// '\0'; nothing when the text does not have that shape.
std::optional<int> field_at(std::string_view text, std::size_t at, std::size_t digits,
                            char separator) {
    // The length is checked first, so that the reads below stay within the text.
    if (text.size() < at + digits + (separator != '\0' ? 1 : 0)) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    if (separator != '\0' && text[at + digits] != separator) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<date_time> parse_date_time(std::string_view text) {
    // yyyy-mm-dd, then Thh:mm, then :ss
    const std::size_t date_length = 10;
    const std::size_t minutes_length = 16;
    const std::size_t seconds_length = 19;
    if (text.size() != date_length && text.size() != minutes_length &&
        text.size() != seconds_length) {
        return std::nullopt;
    }
    const bool timed = text.size() > date_length;
    const std::optional<int> year = field_at(text, 0, 4, '-');
    const std::optional<int> month = field_at(text, 5, 2, '-');
    const std::optional<int> day = field_at(text, 8, 2, timed ? 'T' : '\0');
    // A month outside 1 to 12 has 0 days, so every day in it is refused here.
    if (!year || !month || !day || *day < 1 || *day > days_in_month(*year, *month)) {
        return std::nullopt;
    }
    date_time moment{day_number({*year, *month, *day}), 0};
    if (!timed) {
        return moment;
    }
    const bool with_seconds = text.size() == seconds_length;
    const std::optional<int> hour = field_at(text, 11, 2, ':');
    const std::optional<int> minute = field_at(text, 14, 2, with_seconds ? ':' : '\0');
    const std::optional<int> second = with_seconds ? field_at(text, 17, 2, '\0') : 0;
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    moment.seconds = (*hour * 60 + *minute) * 60 + *second;
    return moment;
}

} // namespace nethist
