// The Unix time of a local date and time (platform::local_time) and back, right to 2079 whatever
// the width of the C library's time_t.
#pragma once

#include <cstdint>
#include <optional>

#include "platform.h"

namespace unix_time {

// The last year a time_t of 32 bits holds whole (it ends on 19 January 2038).
constexpr int last_year_of_32_bits = 2037;

// The Unix time (seconds since 1970-01-01 00:00 UTC) that `time` is in the machine's time zone,
// its summer time judged by the zone's rules; nothing when the C library cannot work it out.
// Where time_t is narrower than 64 bits, a time of a year after 2037 is worked out 28 years
// earlier, or 56, and those years are added back as seconds: between 1901 and 2099, 28 years
// later is the same day of the week and the same place in the leap year cycle, so the zone's
// summer time rule of the earlier year, which the zone keeps from then on unless it is changed,
// gives the same offset.
// A local time that a change of the clocks skips (the hour after 02:00 when they go forward) or
// repeats (the hour before 03:00 when they go back) is read with the offset from UTC in force
// before the change: a repeated time is its earlier instant, a skipped one the instant it would
// have been had the clocks not changed yet (02:30 is the instant the clocks then show as 03:30).
std::optional<std::int64_t> of_local(const platform::local_time& time);

// The same, with the years after `last_year` worked out so; for the tests, which try the way of
// a narrow time_t on every system.
std::optional<std::int64_t> of_local(const platform::local_time& time, int last_year);

// The local date and time of the Unix time `seconds`, as of_local reads it back; nothing where the
// C library cannot tell. Past 2037 with a narrow time_t, worked out 28 or 56 years earlier.
std::optional<platform::local_time> local_of(std::int64_t seconds);

} // namespace unix_time
