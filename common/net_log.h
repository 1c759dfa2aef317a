// The net.log line, the call log that vantor analyses and nethist --net-log writes: its columns,
// how they map onto the 60-byte archive record, and how much of the file vantor reads.
//
// A net.log line is a daily-log call record line without its leading "=" (netcollect reads the
// same fields one column to the right). Columns are numbered from 0:
//
//    0-7   date, as mm/dd/yy           28-34  kilobytes sent
//    9-16  time, as hh:mm:ss           37-43  kilobytes received
//   18-19  direction ("To" or other)   46-49  characters per second, then " cps"
//   21-25  node number                 55-58  minutes, then " min"
//   65-79  network name, to the end of the line
//
// Every other column up to 64 is a space.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "record_layout.h"

namespace net_log {

// Columns [first, first + width) of a line.
struct columns {
    std::size_t first;
    std::size_t width;
};

inline constexpr columns date{0, 8};           // mm/dd/yy
inline constexpr columns month{0, 2};          // of the date
inline constexpr columns day{3, 2};            // of the date
inline constexpr columns year_separator{5, 1}; // the character between day and year
inline constexpr columns year{6, 2};           // of the date
inline constexpr columns time{9, 8};           // hh:mm:ss
inline constexpr columns direction{18, 2};     // "To", or a call from the remote node
inline constexpr columns node{21, 5};          // node number of the remote node
inline constexpr columns k_sent{28, 7};        // kilobytes sent
inline constexpr columns k_received{37, 7};    // kilobytes received
inline constexpr columns cps{46, 4};           // characters per second
inline constexpr columns cps_unit{50, 4};      // " cps"
inline constexpr columns minutes{55, 4};       // connect time in minutes
inline constexpr columns minutes_unit{59, 4};  // " min"
inline constexpr columns network{65, 15};      // network name

// The columns before the network name: what every call line holds whatever its name.
inline constexpr std::size_t fixed_width = network.first;

// A daily-log call record line is "=" followed by a net.log line.
inline constexpr std::size_t daily_log_shift = 1;

// vantor reads at most this many lines of net.log, each of at most line_limit characters
// (a longer line arrives as several).
inline constexpr std::size_t analysed_lines = 200;
inline constexpr std::size_t line_limit = 80;

// One run of bytes that a call line and the archive record share: record bytes
// [offset, offset + width) stand in line columns [column, column + width). The date is
// rearranged (mm/dd/yy in the line, yy/mm/dd in the record), so it takes three runs.
struct record_run {
    std::size_t offset;
    std::size_t width;
    std::size_t column;
};

namespace detail {
constexpr record_run run_of(record_layout::field field, columns at) {
    return {field.offset, field.width, at.first};
}
} // namespace detail

// In the order of the record.
inline constexpr std::array<record_run, 11> record_runs = {{
    detail::run_of(record_layout::network, network),
    detail::run_of(record_layout::node, node),
    {record_layout::date.offset, year.width, year.first},
    {record_layout::date.offset + 2, year_separator.width, year_separator.first},
    {record_layout::date.offset + 3, day.first + day.width - month.first, month.first}, // mm/dd
    detail::run_of(record_layout::time, time),
    detail::run_of(record_layout::direction, direction),
    detail::run_of(record_layout::k_sent, k_sent),
    detail::run_of(record_layout::k_received, k_received),
    detail::run_of(record_layout::cps, cps),
    detail::run_of(record_layout::minutes, minutes),
}};

namespace detail {
// The runs fill the record in order, each field of the same width as its columns.
constexpr bool runs_tile_record() {
    std::size_t at = 0;
    for (const record_run& run : record_runs) {
        if (run.offset != at) {
            return false;
        }
        at += run.width;
    }
    return at == record_layout::record_size;
}
// No two runs share a column, and none but the name reaches the units or the name.
constexpr bool runs_apart() {
    for (std::size_t i = 0; i < record_runs.size(); ++i) {
        for (std::size_t j = i + 1; j < record_runs.size(); ++j) {
            const record_run& a = record_runs[i];
            const record_run& b = record_runs[j];
            if (a.column < b.column + b.width && b.column < a.column + a.width) {
                return false;
            }
        }
        if (i > 0 && record_runs[i].column + record_runs[i].width > fixed_width) {
            return false;
        }
    }
    return true;
}
} // namespace detail
static_assert(detail::runs_tile_record(), "the runs fill the record exactly, in order");
static_assert(detail::runs_apart(), "every column of a line comes from one run at most");
static_assert(cps_unit.first == cps.first + cps.width &&
              minutes_unit.first == minutes.first + minutes.width);
static_assert(network.first + network.width == line_limit);
static_assert(record_runs[0].offset == record_layout::network.offset, "the name comes first");

// The fixed_width columns of the call line of `record` at `out`: its fields in their columns,
// " cps" and " min" after the rate and the minutes, spaces everywhere else.
inline void put_fixed_columns(const char* record, char* out) {
    std::memset(out, ' ', fixed_width);
    for (std::size_t i = 1; i < record_runs.size(); ++i) {
        std::memcpy(out + record_runs[i].column, record + record_runs[i].offset,
                    record_runs[i].width);
    }
    std::memcpy(out + cps_unit.first, " cps", cps_unit.width);
    std::memcpy(out + minutes_unit.first, " min", minutes_unit.width);
}

} // namespace net_log
