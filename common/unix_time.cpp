/*
 * Turns a local date and time into Unix seconds with std::mktime, moving years past a limit back
 * by whole 28-year cycles first and adding the cycles' seconds afterwards.
 */
#include "unix_time.h"

#include <ctime>
#include <limits>

namespace unix_time {

namespace {

// 28 years between 1901 and 2099: 7 of them leap years.
constexpr int cycle_years = 28;
// 10227 days, exactly 1461 weeks, so weekdays stay aligned.
constexpr std::int64_t cycle_seconds = (cycle_years * 365LL + 7) * 86400;
// 2100 is no leap year, so a 28-year step across it would miscount the days.
constexpr int last_year_of_cycles = 2099;

std::optional<std::int64_t> of_local_as_is(const local_date_time& time) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(seconds);
}

} // namespace

std::optional<std::int64_t> of_local(const local_date_time& time, int last_year) {
    if (time.year <= last_year || time.year > last_year_of_cycles) {
        return of_local_as_is(time);
    }
    local_date_time earlier = time;
    int cycles = 0;
    // With a limit of 2037, 2079 goes to 2051 and then 2023: two cycles to add back.
    while (earlier.year > last_year) {
        earlier.year -= cycle_years;
        ++cycles;
    }
    const std::optional<std::int64_t> seconds = of_local_as_is(earlier);
    if (!seconds) {
        return std::nullopt;
    }
    return *seconds + cycles * cycle_seconds;
}

std::optional<std::int64_t> of_local(const local_date_time& time) {
    constexpr bool narrow = sizeof(std::time_t) < sizeof(std::int64_t);
    // With a 64-bit time_t no year exceeds the limit, so mktime gets the date unshifted.
    return of_local(time, narrow ? last_year_of_32_bits : std::numeric_limits<int>::max());
}

} // namespace unix_time
