// What a record of netlog.vtb is, and where the records of a file stand: the one rule that
// netcollect's cuts and newest key, nethist's reading and its check of an archive all follow.
//
// Sixty bytes are a record when their stamp (bytes 20-35) has the full shape of a date and a time,
// "yy/mm/ddhh:mm:ss": digits where digits go, the "/" and ":" in their places, a month from 01 to
// 12, a day from 01 to 31, an hour from 00 to 23, a minute and a second from 00 to 59; and their
// last byte is no NUL byte. Whether the day is one of its month (a 30 February) is no part of the
// rule: such a record is a record whose call has no real date.
//
// The file is cut into slots of sixty bytes from its start; the record of slot i is the one that
// begins in its place, 60 * i, or else the one nearest to it that begins less than 30 bytes
// before or after it (of two as near, the earlier). Records that overlap, or stand less than 30
// bytes apart with something other than NUL bytes between them, meet where a byte was lost or
// added: one of the two is the damaged one and is not read, the earlier one when its minutes do
// not end as a call's do ("d.d" in its last three bytes), else the later one.
//
// Which records are read depends only on the bytes within two slots on each side of each one
// (place_context bytes), so a file read in stretches, each apart, reads the same records as one
// pass over it does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "record_layout.h"

namespace record_rule {

namespace detail {
// Whether the two characters at `at` are digits of a number from `low` to `high`.
constexpr bool two_digits_within(const char* at, unsigned low, unsigned high) {
    const unsigned tens = static_cast<unsigned>(static_cast<unsigned char>(at[0])) - '0';
    const unsigned ones = static_cast<unsigned>(static_cast<unsigned char>(at[1])) - '0';
    const unsigned value = tens * 10 + ones;
    return tens <= 9 && ones <= 9 && value >= low && value <= high;
}
} // namespace detail

// Whether the 16 bytes at `stamp` are a record's stamp (or a call's key): "yy/mm/ddhh:mm:ss" with
// a month, day, hour, minute and second that can be.
constexpr bool is_stamp(const char* stamp) {
    return stamp[2] == '/' && stamp[5] == '/' && stamp[10] == ':' && stamp[13] == ':' &&
           detail::two_digits_within(stamp, 0, 99) && detail::two_digits_within(stamp + 3, 1, 12) &&
           detail::two_digits_within(stamp + 6, 1, 31) &&
           detail::two_digits_within(stamp + 8, 0, 23) &&
           detail::two_digits_within(stamp + 11, 0, 59) &&
           detail::two_digits_within(stamp + 14, 0, 59);
}

// Whether the 60 bytes at `record` are a record: a stamp, and no NUL byte at the end. netcollect
// writes a NUL byte of a daily-log line as a space, so no record ends in one; what ends in NUL is
// a record whose end a power cut left unwritten.
constexpr bool is_record(const char* record) {
    return is_stamp(record + record_layout::key.offset) &&
           record[record_layout::record_size - 1] != '\0';
}

inline constexpr std::uint64_t record_size = record_layout::record_size;
// A slot's record begins less than this far before or after the slot's place.
inline constexpr std::uint64_t reach = 30;
// Bytes around a stretch of slots that tell which of its records are read.
inline constexpr std::size_t place_context = 240;

// The slots of a file of `size` bytes: those whose record could begin within the file.
constexpr std::uint64_t slot_count(std::uint64_t size) {
    return size < record_size ? 0 : (size - reach) / record_size + 1;
}

// Bytes of a file of `size` bytes held in memory, from the file's byte `offset` on.
struct held_bytes {
    std::span<const char> bytes;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;

    // Whether the sixty bytes at `place` are held and within the file.
    bool holds(std::uint64_t place) const {
        return place >= offset && place + record_size <= offset + bytes.size() &&
               place + record_size <= size;
    }
    const char* at(std::uint64_t place) const {
        return bytes.data() + (place - offset);
    }
    // Whether a record stands at `place`.
    bool is_record_at(std::uint64_t place) const {
        return holds(place) && is_record(at(place));
    }
    // The bytes other than NUL in [from, to), both held.
    std::uint64_t not_nul(std::uint64_t from, std::uint64_t to) const;
};

// Where the record of `slot` begins, if it has one: its place, else the nearest place within
// `reach` of it that holds a record.
std::optional<std::uint64_t> record_of_slot(const held_bytes& held, std::uint64_t slot);

// Where the records read of slots [first, end) begin, in file order; `held` holds the slots and
// place_context bytes on each side of them where the file has them.
std::vector<std::uint64_t> records_read(const held_bytes& held, std::uint64_t first,
                                        std::uint64_t end);

} // namespace record_rule
