// The 60-byte record of netlog.vtb, the cumulative log: netcollect writes it, nethist reads it.
//
// Nine fields side by side, with nothing between them and no line end; records follow one another
// with nothing before, between or after them. Bytes are numbered from 0:
//
//   0-14  network name, filled with spaces after its text (at most 14 characters of text)
//  15-19  node number
//  20-27  date, as yy/mm/dd
//  28-35  time, as hh:mm:ss
//  36-37  direction: "To" for a call made to the remote node, any other value a call from it
//  38-44  kilobytes sent
//  45-51  kilobytes received
//  52-55  characters per second
//  56-59  minutes, with the decimal point in byte 58 when the record is a call
//
// Bytes 20-35, the date and the time, are the call key that admitted the record.
#pragma once

#include <cstddef>

namespace record_layout {

// A run of bytes of the record: [offset, offset + width).
struct field {
    std::size_t offset;
    std::size_t width;
};

inline constexpr std::size_t record_size = 60;

inline constexpr field network{0, 15};    // name, spaces after its text
inline constexpr field node{15, 5};       // node number of the remote node
inline constexpr field date{20, 8};       // yy/mm/dd
inline constexpr field time{28, 8};       // hh:mm:ss
inline constexpr field direction{36, 2};  // "To", or a call from the remote node
inline constexpr field k_sent{38, 7};     // kilobytes sent
inline constexpr field k_received{45, 7}; // kilobytes received
inline constexpr field cps{52, 4};        // characters per second
inline constexpr field minutes{56, 4};    // connect time in minutes

// The call key: the date followed at once by the time.
inline constexpr field key{20, 16};

// A record is a call when the minutes field holds its decimal point here.
inline constexpr std::size_t decimal_point = 58;

constexpr bool fields_tile() {
    const field order[] = {network, node, date, time, direction, k_sent, k_received, cps, minutes};
    std::size_t at = 0;
    for (const field& f : order) {
        if (f.offset != at) {
            return false;
        }
        at += f.width;
    }
    return at == record_size;
}
static_assert(fields_tile(), "the fields fill the record exactly, in order");
static_assert(key.offset == date.offset && key.width == date.width + time.width);
static_assert(decimal_point == minutes.offset + 2);

} // namespace record_layout
