// Which calls a run takes: a period of days, networks by the beginning of their name, one node, one
// direction. Every criterion left unset takes every call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/call_record.h"
#include "text/text_encoding.h"

namespace nethist {

// The days a date argument stands for, first and last inclusive, as day numbers.
struct day_range {
    int first = 0;
    int last = 0;
};

// A date as given to --from or --to: yy/mm/dd, yy/mm or yy (two-digit years under the century
// window), or yyyy-mm-dd, yyyy-mm or yyyy. A partial date is the whole month or year. A date of
// three slashed pieces is also read as mm/dd/yy, the order of net.log's dates, where yy/mm/dd
// cannot read it ("12/31/94"). Nothing when the text is no such date, or when it is one day as
// yy/mm/dd and another as mm/dd/yy ("12/01/26": see ambiguous_date).
std::optional<day_range> parse_date_argument(std::string_view text);

// The two days a slashed date stands for where yy/mm/dd and mm/dd/yy both read it and differ:
// 12/01/26 is 2012-01-26 as yy/mm/dd and 2026-12-01 as mm/dd/yy. Nothing for every other text.
struct two_readings {
    int year_first = 0; // yy/mm/dd
    int year_last = 0;  // mm/dd/yy
};
std::optional<two_readings> ambiguous_date(std::string_view text);

// A date relative to the day `today`, as given to --from or --to: "today", "yesterday", or "-N"
// and a unit, "-7d", "-2w", "-1m", "-1y": N (up to most_relative_count) days, weeks, calendar
// months or years before today (months_before for months and years). Nothing when the text is no
// such date.
inline constexpr int most_relative_count = 99999;
std::optional<int> parse_relative_date(std::string_view text, int today);

// A node number as given to --node: digits only, at most 99999 ("417" and "00417" are one node).
std::optional<std::int32_t> parse_node_argument(std::string_view text);

enum class direction_choice { any, to, from };

struct selection {
    std::optional<int> first_day;
    std::optional<int> last_day;
    // The beginning of the network names taken, UTF-8 as typed: compared with the names read in
    // `encoding`, ignoring the case of letters; empty takes all.
    std::string network_prefix;
    std::optional<std::int32_t> node_number;
    direction_choice direction = direction_choice::any;
    text_encoding encoding = text_encoding::automatic; // how the archive's names are read
};

bool selects(const selection& s, const call& c);

// No criterion set: every call is taken, and a run need not ask for each one.
bool selects_every_call(const selection& s);

// The calls of a block are read into batches of this many before they are handed out.
inline constexpr std::size_t call_batch_size = 32;

// Reads the whole records of `records` and hands the calls that `s` takes to `visit`, in order,
// as batches of up to call_batch_size calls (a std::span<call>); gives what it found beside them:
// the calls with no real date or time, and with an amount that cannot be right, whether the
// selection takes them or not. This is the one loop over the records of the archive.
template <typename VisitBatch>
record_tally visit_call_batches(std::span<const char> records, const selection& s,
                                VisitBatch&& visit) {
    const bool every_call = selects_every_call(s);
    record_tally tally;
    std::array<call, call_batch_size> batch{};
    std::size_t held = 0;
    for (std::size_t at = 0; at + record_layout::record_size <= records.size();
         at += record_layout::record_size) {
        // A record that is no call is read into the place of the next one; a call read into
        // `c` takes over the date of the record read there before where it has the same bytes.
        call& c = batch[held];
        const record_kind kind =
            read_call(record_bytes(records.data() + at, record_layout::record_size), c);
        tally.count(kind, c);
        if (kind == record_kind::call && (every_call || selects(s, c)) &&
            ++held == call_batch_size) {
            tally.selected += held;
            visit(std::span<call>(batch.data(), held));
            held = 0;
        }
    }
    if (held > 0) {
        tally.selected += held;
        visit(std::span<call>(batch.data(), held));
    }
    return tally;
}

// visit_call_batches with `visit` called for each call.
template <typename Visit>
record_tally visit_calls(std::span<const char> records, const selection& s, Visit&& visit) {
    return visit_call_batches(records, s, [&visit](std::span<call> calls) {
        for (const call& c : calls) {
            visit(c);
        }
    });
}

} // namespace nethist
