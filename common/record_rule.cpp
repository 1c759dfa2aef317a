// Where the records of a file stand, by the rule of record_rule.h.
#include "record_rule.h"

#include <algorithm>

namespace record_rule {

namespace {

// Whether the record at `at` ends as a call's minutes do, "d.d".
bool ends_whole(const held_bytes& held, std::uint64_t at) {
    const char* record = held.at(at);
    const char tenths = record[record_size - 1];
    return record[record_layout::decimal_point] == '.' && tenths >= '0' && tenths <= '9';
}

// Two records one after the other at different shifts, overlapping or less than 30 bytes apart
// with something other than NUL bytes between them: a byte was lost or added in one of them.
bool meet_damaged(const held_bytes& held, std::uint64_t earlier, std::uint64_t later) {
    const auto gap =
        static_cast<std::int64_t>(later) - static_cast<std::int64_t>(earlier + record_size);
    return gap < 0 || (gap > 0 && gap < static_cast<std::int64_t>(reach) &&
                       held.not_nul(earlier + record_size, later) > 0);
}

} // namespace

std::uint64_t held_bytes::not_nul(std::uint64_t from, std::uint64_t to) const {
    if (to <= from) {
        return 0;
    }
    return (to - from) - static_cast<std::uint64_t>(std::count(at(from), at(to), '\0'));
}

std::optional<std::uint64_t> record_of_slot(const held_bytes& held, std::uint64_t slot) {
    const std::uint64_t place = slot * record_size;
    if (held.is_record_at(place)) {
        return place;
    }
    for (std::uint64_t distance = 1; distance <= reach; ++distance) {
        if (distance <= place && held.is_record_at(place - distance)) {
            return place - distance;
        }
        if (distance < reach && held.is_record_at(place + distance)) {
            return place + distance;
        }
    }
    return std::nullopt;
}

std::vector<std::uint64_t> records_read(const held_bytes& held, std::uint64_t first,
                                        std::uint64_t end) {
    const std::uint64_t from = first >= 2 ? first - 2 : 0;
    const std::uint64_t to = std::min(end + 2, slot_count(held.size));
    std::vector<std::optional<std::uint64_t>> found;
    for (std::uint64_t slot = from; slot < to; ++slot) {
        found.push_back(record_of_slot(held, slot));
    }
    const auto of = [&](std::uint64_t slot) -> std::optional<std::uint64_t> {
        return slot >= from && slot < to ? found[slot - from] : std::nullopt;
    };
    std::vector<std::uint64_t> read;
    for (std::uint64_t slot = first; slot < end; ++slot) {
        const std::optional<std::uint64_t> at = of(slot);
        if (!at) {
            continue;
        }
        std::optional<std::uint64_t> before = slot >= 1 ? of(slot - 1) : std::nullopt;
        if (!before && slot >= 2) {
            before = of(slot - 2);
        }
        const std::optional<std::uint64_t> after = of(slot + 1) ? of(slot + 1) : of(slot + 2);
        const bool dropped =
            (before && meet_damaged(held, *before, *at) && ends_whole(held, *before)) ||
            (after && meet_damaged(held, *at, *after) && !ends_whole(held, *at));
        if (!dropped) {
            read.push_back(*at);
        }
    }
    return read;
}

} // namespace record_rule
