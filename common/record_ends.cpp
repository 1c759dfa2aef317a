// The layout of a file's records found from its bytes.
#include "record_ends.h"

#include <algorithm>
#include <cstring>

namespace record_rule {

namespace {

// Whether the record at `at` is followed by the line end of `end` and then by another record, or
// by the end of the file.
bool followed_as(const held_bytes& held, std::uint64_t at, record_end end) {
    const std::string_view line_end = line_end_of(end);
    const std::uint64_t after = at + record_size;
    const std::uint64_t next = at + stride_of(end);
    if (next > held.offset + held.bytes.size()) {
        return false;
    }
    if (!line_end.empty() && std::memcmp(held.at(after), line_end.data(), line_end.size()) != 0) {
        return false;
    }
    return next == held.size || held.is_record_at(next);
}

} // namespace

record_end record_end_of(const held_bytes& held) {
    std::array<std::uint64_t, record_ends.size()> votes{};
    const std::uint64_t held_end =
        std::min<std::uint64_t>(held.offset + held.bytes.size(), held.size);
    for (std::uint64_t at = held.offset; at + record_size <= held_end; ++at) {
        if (!held.is_record_at(at)) {
            continue;
        }
        for (std::size_t i = 0; i < record_ends.size(); ++i) {
            votes[i] += followed_as(held, at, record_ends[i]) ? 1 : 0;
        }
    }
    // The first of the most votes: the 60-byte layout wins a tie.
    const auto most = std::max_element(votes.begin(), votes.end());
    return record_ends[static_cast<std::size_t>(most - votes.begin())];
}

} // namespace record_rule
