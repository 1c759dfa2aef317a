// The call record line of a daily log and the call key; the 60-byte cumulative record of
// netlog.vtb itself is laid out in record_layout.h, which nethist reads by.
//
// A call record line is a piece of a daily log whose column 0 holds "="; after it stand the
// fields of a net.log line (net_log.h), each one column to the right of its place there, so that
// the date mm/dd/yy takes columns 1-8 and the network name 66-80, ending with the line's newline
// when shorter.
//
// A cumulative record is nine of those fields side by side, with nothing between them and no line
// end; bytes 20-35 are the call key (date as yy/mm/dd, then the time) that admitted it.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "net_log.h"
#include "record_layout.h"

namespace netcollect {

inline constexpr std::size_t record_size = record_layout::record_size;
inline constexpr std::size_t key_size = record_layout::key.width;
// Where the call key of the last record begins, counted back from the end of netlog.vtb.
inline constexpr std::size_t key_offset_from_end = 40;
// Columns a call record line can hold: one read delivers at most 80 characters, so column 80,
// the last of the network name, never holds text.
inline constexpr std::size_t line_columns =
    net_log::daily_log_shift + net_log::network.first + net_log::network.width;
static_assert(line_columns == 81);

// One run of bytes copied from the line: record bytes [offset, offset + width) come from line
// columns [column, column + width). The date is rearranged, so it takes three runs.
using record_field = net_log::record_run;

// The runs of a net.log line, moved to the columns of a call record line.
constexpr std::array<record_field, net_log::record_runs.size()> daily_log_runs() {
    std::array<record_field, net_log::record_runs.size()> fields = net_log::record_runs;
    for (record_field& field : fields) {
        field.column += net_log::daily_log_shift;
    }
    return fields;
}
inline constexpr std::array<record_field, net_log::record_runs.size()> cumulative_record_fields =
    daily_log_runs();

// The call key within the record.
inline constexpr std::size_t key_first_byte = record_layout::key.offset;

constexpr bool fields_tile(std::size_t first, std::size_t last) {
    std::size_t at = first;
    for (const record_field& field : cumulative_record_fields) {
        if (field.offset + field.width <= first || field.offset >= last) {
            continue;
        }
        if (field.offset != at || field.column + field.width > line_columns) {
            return false;
        }
        at += field.width;
    }
    return at == last;
}
static_assert(fields_tile(0, record_size), "the fields must fill the record exactly, in order");
static_assert(fields_tile(key_first_byte, key_first_byte + key_size),
              "the call key must be whole fields");
static_assert(record_size - key_first_byte == key_offset_from_end);

using call_key = std::array<char, key_size>;
using cumulative_record = std::array<char, record_size>;

inline bool is_call_record_line(std::string_view piece) {
    return !piece.empty() && piece.front() == '=';
}

// Both take a piece as the reader delivers it. Positions at and after the end of the line's text
// (its newline, or the end of the piece) count as spaces, so a line that ends early still gives
// every field its full width. A NUL byte of the line becomes a space in the record, so that no
// record ends in NUL (NUL bytes at the end of netlog.vtb are then always what a power cut left).
// A line is a call only when its key is a date and a time by the rule of records
// (record_rule::is_stamp).
call_key build_call_key(std::string_view piece);
void build_cumulative_record(std::string_view piece, std::span<char, record_size> out);

// Tells the calls that are newer than the newest stored one. Nothing stored (or nothing readable)
// makes every call newer. Two-digit years are placed in a century first, "00" to "79" in the
// 2000s and everything else in the 1900s; keys of one century compare byte by byte as unsigned
// characters, which for keys of this form is time order.
class call_filter {
  public:
    explicit call_filter(const std::optional<call_key>& newest_stored);

    bool is_newer(const call_key& key) const;

    // A key in a form that compares as a whole: century first, then the 16 bytes.
    struct rank {
        int century;
        std::uint64_t date; // bytes 0-7, the first one most significant
        std::uint64_t time; // bytes 8-15
        auto operator<=>(const rank&) const = default;
    };

  private:
    std::optional<rank> newest_;
};

} // namespace netcollect
