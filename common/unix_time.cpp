// Implementation details: the Unix time of a local time is found from the offsets from UTC that
// the C library gives for the instants around it (localtime in the platform layer), not by
// mktime, whose reading of a local time that a change of the clocks skips or repeats differs from
// one C library to the next.
#include "unix_time.h"

#include <cstdint>
#include <ctime>
#include <limits>

namespace unix_time {

namespace {

// 28 years between 1901 and 2099: 7 of them leap years.
constexpr int cycle_years = 28;
constexpr std::int64_t cycle_seconds = (cycle_years * 365LL + 7) * 86400;
constexpr int last_year_of_cycles = 2099;
constexpr std::int64_t seconds_per_day = 86400;
constexpr bool narrow_time = sizeof(std::time_t) < sizeof(std::int64_t);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t days_since_1970(int year, int month, int day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

// The local date and time counted as if it were UTC: what the clock on the wall shows.
std::int64_t wall_seconds(const platform::local_time& time) {
    return days_since_1970(time.year, time.month, time.day) * seconds_per_day +
           (time.hour * 60LL + time.minute) * 60 + time.second;
}

// How far the local clock is ahead of UTC at `instant`.
std::optional<std::int64_t> offset_at(std::int64_t instant) {
    const std::optional<platform::local_time> local = platform::local_time_at(instant);
    if (!local) {
        return std::nullopt;
    }
    return wall_seconds(*local) - instant;
}

// The offsets in force a day before and a day after the wall clock time, as instants: on each
// side of any change of the clocks near it (offsets from UTC lie within 14 hours, and no zone
// changes its clocks twice in a day). The time is the instant of one of the offsets that gives it
// back, the one before first (a repeated time is its earlier instant); a time given back by
// neither lies in the hour a change skips, and is read with the offset before the change.
std::optional<std::int64_t> of_local_as_is(const platform::local_time& time) {
    const std::int64_t wall = wall_seconds(time);
    const std::optional<std::int64_t> before = offset_at(wall - seconds_per_day);
    const std::optional<std::int64_t> after = offset_at(wall + seconds_per_day);
    if (!before || !after) {
        return std::nullopt;
    }
    for (const std::int64_t offset : {*before, *after}) {
        if (offset_at(wall - offset) == offset) {
            return wall - offset;
        }
    }
    return wall - *before;
}

} // namespace

std::optional<std::int64_t> of_local(const platform::local_time& time, int last_year) {
    if (time.year <= last_year || time.year > last_year_of_cycles) {
        return of_local_as_is(time);
    }
    platform::local_time earlier = time;
    int cycles = 0;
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

std::optional<std::int64_t> of_local(const platform::local_time& time) {
    return of_local(time, narrow_time ? last_year_of_32_bits : std::numeric_limits<int>::max());
}

std::optional<platform::local_time> local_of(std::int64_t seconds) {
    int cycles = 0;
    while (narrow_time && seconds > std::numeric_limits<std::int32_t>::max() - seconds_per_day &&
           cycles < 3) {
        seconds -= cycle_seconds;
        ++cycles;
    }
    std::optional<platform::local_time> local = platform::local_time_at(seconds);
    if (local) {
        local->year += cycles * cycle_years;
    }
    return local;
}

} // namespace unix_time
