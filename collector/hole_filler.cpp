// Holes in netlog.vtb filled from the daily logs.
//
// Implementation details: the daily logs are read once for the number of their calls and the
// oldest one. The tail of the file is held in a stretch that doubles from 64 KiB until it reaches
// a record older than the oldest call, the start of the file or its bound; the records of its
// slots are found by the rule of records. A record holding a NUL byte is part of a record that a
// power cut left (no record netcollect writes holds one) and bounds no hole. Only where there are
// holes are the daily logs read again, holding the calls whose keys lie within those of the
// records around the holes, ordered by key, so that each hole finds its calls by a search and
// stops at more than would fill it.
#include "hole_filler.h"

#include "collector.h"
#include "cumulative_log.h"
#include "cumulative_record.h"
#include "daily_log_reader.h"
#include "platform.h"
#include "record_rule.h"
#include "shell_word.h"
#include "unique_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace netcollect {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t first_tail = 65536;

// Hands each call of the daily logs, as its record, to `take`, in the order they are read.
void for_each_call(const fs::path& directory,
                   const std::function<void(const cumulative_record&)>& take) {
    cumulative_record record{};
    for (const std::string_view name : daily_log_names) {
        const files::unique_file log = files::open(directory / name, "rb");
        if (!log) {
            continue;
        }
        daily_log_reader reader(log.get());
        while (const std::optional<std::string_view> piece = reader.next()) {
            if (is_call_record_line(*piece) &&
                record_rule::is_stamp(build_call_key(*piece).data())) {
                build_cumulative_record(*piece, record);
                take(record);
            }
        }
    }
}

call_key key_of(const char* record) {
    call_key key;
    std::memcpy(key.data(), record + key_first_byte, key.size());
    return key;
}

// Whether `a` is older than `b`, in the collector's order of keys.
bool older(const call_key& a, const call_key& b) {
    return call_filter(a).is_newer(b);
}

// How many calls the daily logs hold, and the oldest of them.
struct daily_log_span {
    std::uint64_t calls = 0;
    call_key oldest{};
};
daily_log_span span_of_calls(const fs::path& directory) {
    daily_log_span span;
    for_each_call(directory, [&](const cumulative_record& call) {
        const call_key key = key_of(call.data());
        if (span.calls++ == 0 || older(key, span.oldest)) {
            span.oldest = key;
        }
    });
    return span;
}

bool holds_nul(const char* bytes, std::size_t size) {
    return std::find(bytes, bytes + size, '\0') != bytes + size;
}

// The tail of the file held, and where its records begin.
struct held_tail {
    std::vector<char> bytes;
    record_rule::held_bytes held;
    std::vector<std::uint64_t> records;
    bool from_start = false; // the records from the file's start on
};

// Holds the tail of the file up to `end`, back to a record older than `oldest`, the start of the
// file, or `bound` bytes.
std::optional<held_tail> hold_tail(std::FILE* in, std::uint64_t size, std::uint64_t end,
                                   const call_key& oldest, std::uint64_t bound) {
    held_tail tail;
    for (std::uint64_t reach = first_tail;; reach *= 2) {
        const std::uint64_t from = end > reach ? end - reach : 0;
        const std::uint64_t to = std::min(size, end + record_rule::place_context);
        tail.bytes.resize(static_cast<std::size_t>(to - from));
        if (platform::read_at(in, from, tail.bytes.data(), tail.bytes.size()) !=
            tail.bytes.size()) {
            return std::nullopt;
        }
        tail.held = {tail.bytes, from, size};
        const std::uint64_t first_slot =
            from == 0 ? 0 : (from + record_rule::place_context) / record_size + 1;
        const std::uint64_t end_slot = record_rule::slot_count(end);
        tail.records = first_slot < end_slot
                           ? record_rule::records_read(tail.held, first_slot, end_slot)
                           : std::vector<std::uint64_t>{};
        tail.from_start = from == 0;
        const bool reached_older =
            std::any_of(tail.records.begin(), tail.records.end(),
                        [&](std::uint64_t at) { return older(key_of(tail.held.at(at)), oldest); });
        if (reached_older || from == 0 || reach >= bound) {
            return tail;
        }
    }
}

// A stretch between two records: [begin, end). `lower` is the record before it (none at the
// start of the file); `upper` the record after it, a sound record that stays, or the file's last
// record, part of one (`upper_inside`: the stretch ends with it).
struct stretch {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::optional<cumulative_record> lower;
    cumulative_record upper{};
    bool upper_inside = false;
};

// The calls of the daily logs that a hole can take: those whose keys lie within the keys of the
// records around the holes, in the order they are read, and their places by key (in the same
// second, in reading order).
struct held_calls {
    std::vector<cumulative_record> records;
    std::vector<std::size_t> by_key;
};

held_calls calls_around(const fs::path& directory, const std::vector<stretch>& holes) {
    std::optional<call_key> lowest; // none: a hole reaches back to the file's start
    bool from_start = false;
    call_key highest = key_of(holes.front().upper.data());
    for (const stretch& s : holes) {
        from_start = from_start || !s.lower;
        if (s.lower && (!lowest || older(key_of(s.lower->data()), *lowest))) {
            lowest = key_of(s.lower->data());
        }
        highest = older(highest, key_of(s.upper.data())) ? key_of(s.upper.data()) : highest;
    }
    held_calls calls;
    for_each_call(directory, [&](const cumulative_record& call) {
        const call_key key = key_of(call.data());
        if ((from_start || !older(key, *lowest)) && !older(highest, key)) {
            calls.records.push_back(call);
        }
    });
    calls.by_key.resize(calls.records.size());
    std::iota(calls.by_key.begin(), calls.by_key.end(), std::size_t{0});
    std::stable_sort(calls.by_key.begin(), calls.by_key.end(), [&](std::size_t a, std::size_t b) {
        return older(key_of(calls.records[a].data()), key_of(calls.records[b].data()));
    });
    return calls;
}

// Where the record `r` stands first (`first`) or last among the calls; nothing when it is none of
// them. Only the calls in its second are looked at.
std::optional<std::size_t> place_among(const held_calls& calls, const cumulative_record& r,
                                       bool first) {
    const call_key key = key_of(r.data());
    const auto [from, to] = std::equal_range(
        calls.by_key.begin(), calls.by_key.end(), key, [&](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, call_key>) {
                return older(a, key_of(calls.records[b].data()));
            } else {
                return older(key_of(calls.records[a].data()), b);
            }
        });
    std::optional<std::size_t> found;
    for (auto it = from; it != to; ++it) {
        if (calls.records[*it] == r && (!found || !first)) {
            found = *it;
        }
    }
    return found;
}

// The calls that come after the record `lower` and before `upper`, in reading order: by key, and
// for a call in the same second, by its place in the daily logs against the record's own. More
// than `most` of them fill no hole: nothing then.
std::optional<std::vector<cumulative_record>> calls_between(const held_calls& calls,
                                                            const stretch& s, std::size_t most) {
    const std::optional<std::size_t> lower_at =
        s.lower ? place_among(calls, *s.lower, true) : std::nullopt;
    const std::optional<std::size_t> upper_at = place_among(calls, s.upper, false);
    const call_key upper_key = key_of(s.upper.data());
    // From the first call not older than the record before, in key order.
    auto it = calls.by_key.begin();
    if (s.lower) {
        const call_key lower_key = key_of(s.lower->data());
        it = std::partition_point(it, calls.by_key.end(), [&](std::size_t i) {
            return older(key_of(calls.records[i].data()), lower_key);
        });
    }
    std::vector<std::size_t> between;
    for (; it != calls.by_key.end() && !older(upper_key, key_of(calls.records[*it].data())); ++it) {
        const std::size_t i = *it;
        const call_key key = key_of(calls.records[i].data());
        const bool after =
            !s.lower || key != key_of(s.lower->data()) || (lower_at && i > *lower_at);
        const bool before = key != upper_key || s.upper_inside || (upper_at && i < *upper_at);
        if (after && before) {
            between.push_back(i);
        }
        if (between.size() > most) {
            return std::nullopt;
        }
    }
    std::sort(between.begin(), between.end());
    std::vector<cumulative_record> records;
    records.reserve(between.size());
    for (const std::size_t i : between) {
        records.push_back(calls.records[i]);
    }
    return records;
}

// The bytes that fill the stretch, when the calls fill it exactly and agree with every byte of it
// that is no NUL byte.
std::optional<std::string> filling(const record_rule::held_bytes& held, const stretch& s,
                                   const std::vector<cumulative_record>& calls) {
    const std::uint64_t length = s.end - s.begin;
    if (length % record_size != 0 || calls.size() != length / record_size) {
        return std::nullopt;
    }
    std::string bytes;
    for (const cumulative_record& call : calls) {
        bytes.append(call.data(), call.size());
    }
    const char* stands = held.at(s.begin);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (stands[i] != '\0' && stands[i] != bytes[i]) {
            return std::nullopt;
        }
    }
    return bytes;
}

// The stretches between the sound records of the tail that the daily logs cover and hold NUL
// bytes.
std::vector<stretch> holes_of(const held_tail& tail, const call_key& oldest) {
    const record_rule::held_bytes& held = tail.held;
    std::vector<stretch> holes;
    bool has_lower = false; // a sound record not older than the logs stands before
    std::uint64_t lower = 0;
    bool covered = tail.from_start; // the file from its start is covered
    std::uint64_t begin = 0;
    for (std::size_t i = 0; i < tail.records.size(); ++i) {
        const std::uint64_t at = tail.records[i];
        const char* record = held.at(at);
        const bool sound = !holds_nul(record, record_size);
        const bool last = i + 1 == tail.records.size();
        if (older(key_of(record), oldest)) {
            // Bounds a hole only as the record before it, where the hole reaches into what the
            // daily logs cover.
            has_lower = sound;
            lower = at;
            begin = at + record_size;
            covered = false;
            continue;
        }
        if (!sound && !last) {
            continue;
        }
        const std::uint64_t end = sound ? at : at + record_size;
        if ((has_lower || covered) && end > begin && held.not_nul(begin, end) < end - begin) {
            stretch s{begin, end, std::nullopt, {}, !sound};
            if (has_lower) {
                s.lower.emplace();
                std::memcpy(s.lower->data(), held.at(lower), record_size);
            }
            std::memcpy(s.upper.data(), record, record_size);
            holes.push_back(s);
        }
        if (sound) {
            has_lower = true;
            lower = at;
            covered = false;
            begin = at + record_size;
        }
    }
    return holes;
}

void say(std::FILE* notices, const std::string& line) {
    std::fputs(line.c_str(), notices);
    std::fflush(notices);
}

std::string place_of(const stretch& s) {
    return "the " + std::to_string(s.end - s.begin) + " bytes at byte " + std::to_string(s.begin) +
           " of the file \"" + std::string(cumulative_log_name) + "\"";
}

} // namespace

fill_status fill_holes(const fs::path& directory, const fs::path& cumulative_log,
                       const archive_end& end, std::FILE* notices) {
    if (end.what != archive_end::kind::records || !end.records_end || *end.records_end == 0) {
        return fill_status::ok;
    }
    const daily_log_span span = span_of_calls(directory);
    if (span.calls == 0) {
        return fill_status::ok;
    }
    files::unique_file file = files::open(cumulative_log, "r+b");
    if (!file) {
        return fill_status::write_failed;
    }
    const std::uint64_t bound = 2 * record_size * span.calls + first_tail;
    const std::optional<held_tail> tail =
        hold_tail(file.get(), end.size, *end.records_end, span.oldest, bound);
    const std::vector<stretch> holes = tail ? holes_of(*tail, span.oldest) : std::vector<stretch>{};
    if (holes.empty()) {
        return fill_status::ok;
    }
    const held_calls calls = calls_around(directory, holes);
    bool filled = false;
    for (const stretch& s : holes) {
        const std::optional<std::vector<cumulative_record>> between =
            calls_between(calls, s, static_cast<std::size_t>((s.end - s.begin) / record_size));
        const std::optional<std::string> bytes =
            between ? filling(tail->held, s, *between) : std::nullopt;
        if (!bytes) {
            say(notices, "netcollect: " + place_of(s) +
                             " are NUL bytes among its records, where the daily logs do not hold "
                             "the calls that a power cut left unwritten; they are left as they "
                             "are. Mend the file with nethist --vtb mended.vtb " +
                             shell::shell_word(cumulative_log_name) + "\n");
            continue;
        }
        if (platform::write_at(file.get(), s.begin, bytes->data(), bytes->size()) !=
            bytes->size()) {
            return fill_status::write_failed;
        }
        filled = true;
        say(notices,
            "netcollect: filled " + place_of(s) + ", NUL bytes a power cut left, with the " +
                std::to_string(between->size()) + " calls of the daily logs that were there\n");
    }
    if (filled && !platform::flush_to_disk(file.get())) {
        return fill_status::write_failed;
    }
    return files::close(file) || !filled ? fill_status::ok : fill_status::write_failed;
}

} // namespace netcollect
