// What follows each record of a file: nothing, as netcollect writes them, or a line end that a
// tool wrote after each one (CR LF, 62 bytes a record; LF, 61). The layout is found from the
// file's own bytes, by the rule of records of record_rule.h: of the records in a stretch of the
// file, those followed by the line end of a layout and then by another record (or by the file's
// end) vote for it, and the layout with the most votes is the file's; a tie, or a stretch with no
// record, is the 60-byte layout.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "record_rule.h"

namespace record_rule {

enum class record_end {
    none,  // 60 bytes a record, nothing between records: the archive as netcollect writes it
    lf,    // a record and LF, 61 bytes
    cr_lf, // a record and CR LF, 62 bytes
};

inline constexpr std::array<record_end, 3> record_ends = {record_end::none, record_end::lf,
                                                          record_end::cr_lf};

// The bytes after each record.
constexpr std::string_view line_end_of(record_end end) {
    switch (end) {
    case record_end::none:
        return {};
    case record_end::lf:
        return "\n";
    case record_end::cr_lf:
        return "\r\n";
    }
    return {};
}

// From the start of one record to the start of the next.
constexpr std::uint64_t stride_of(record_end end) {
    return record_size + line_end_of(end).size();
}

// The layout of the records among the bytes `held` holds: a stretch of the file from anywhere in
// it (its start, its end), in step with the records or not. The votes are counted in one pass
// over the stretch; a few kilobytes are enough to tell.
record_end record_end_of(const held_bytes& held);

} // namespace record_rule
