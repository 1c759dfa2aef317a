// Civil dates of the proleptic Gregorian calendar as day numbers, local dates and times of day,
// and the form --now takes. Full years only: the century window that places the archive's
// two-digit years (80-99 in the 1900s, 00-79 in the 2000s) is common/century_window.h, used where
// a two-digit year is read (a record, a date of --from or --to as yy/mm/dd).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nethist {

struct civil_date {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
};

// The days of the month of a full year (29 in February of a leap year); 0 for no such month.
int days_in_month(int year, int month);

// Days since 1970-01-01 (negative before it), and back.
int day_number(civil_date date);
civil_date date_of_day(int day_number);

// 0 for Monday to 6 for Sunday.
int weekday_of_day(int day_number);

// The day `months` calendar months before `day` (after it for a negative count): the same day of
// the month, or the last day of the month where that has fewer days (a month before 31 March is
// the last day of February, a year before 29 February 2024 is 28 February 2023).
int months_before(int day, int months);

// The ISO 8601 week of a day: weeks begin on Monday, and week 1 of a year is the week of its first
// Thursday, so that the first and last days of a calendar year may lie in a week of the year
// before or after (2021-01-03 is in week 53 of 2020).
struct iso_week {
    int year = 0; // the week-year
    int week = 0; // 1-53
};
iso_week iso_week_of_day(int day_number);
// "2026-W52"
std::string iso_week_text(iso_week week);

// "1994-03-14"
std::string iso_date(civil_date date);
std::string iso_date_of_day(int day_number);

inline constexpr int seconds_per_day = 24 * 60 * 60;

// A date and time of day in local time, as the records hold their calls and as "now" is judged:
// the time zone is the machine's, never converted. Ordered by time.
struct date_time {
    int day = 0;     // the day number
    int seconds = 0; // since the day's midnight, 0 to seconds_per_day - 1
    friend constexpr auto operator<=>(const date_time&, const date_time&) = default;
};

// Seconds since 1970-01-01 00:00 of the same local time: differences of two are the seconds
// between them (a day of a change to or from summer time counts 24 hours like any other).
constexpr std::int64_t seconds_of(date_time moment) {
    return std::int64_t{moment.day} * seconds_per_day + moment.seconds;
}

// ISO 8601 as --now takes it: "2026-12-20T12:00", "2026-12-20T12:00:00", or a date "2026-12-20"
// for its midnight; four-digit years, every field with its two digits. Nothing for another text
// or for a date or time that does not exist (2026-02-29, 24:00, a 60th second).
std::optional<date_time> parse_date_time(std::string_view text);

} // namespace nethist
