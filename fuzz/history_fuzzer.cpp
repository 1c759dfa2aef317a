// nethist's reading of netlog.vtb: the input is the archive. It is read in whole records, each
// record as a call, and summarised by every grouping, the summary written as a table and as CSV
// and the calls as net.log lines. Invariants: the bytes after the last whole record are the
// torn ones, the groups' calls add up to the totals, no group has more distinct nodes than the
// totals, every call's amounts lie between 0 and the most their fields can write, every net.log
// line keeps the columns vantor reads, and the summary of the archive in short segments, totalled
// by three workers taking turns as threads do, has the groups, calls, nodes and dates of the
// summary in one piece (and its sums, wherever their order cannot matter).
#include "archive/archive_reader.h"
#include "archive/call_record.h"
#include "fuzz_support.h"
#include "net_log.h"
#include "output/call_output.h"
#include "output/csv_output.h"
#include "output/summary_table.h"
#include "summary/segmented_summary.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

// The summary of `records` in one segment of one worker.
std::optional<nethist::summary> summary_in_one_piece(nethist::grouping by, bool rounded,
                                                     std::span<const char> records) {
    nethist::segmented_summary totals(by, rounded, 1);
    totals.add_records(0, records, nethist::selection{});
    totals.end_segment(0);
    return totals.finish();
}

// The summary of `records` in segments of three records, shared out among three workers: the
// first segment read alone, then three segments at a time, their records added in turn one by
// one, each segment ended in the file's order.
std::optional<nethist::summary> summary_in_segments(nethist::grouping by, bool rounded,
                                                    std::span<const char> records) {
    constexpr std::size_t segment = 3 * 60;
    constexpr unsigned workers = 3;
    nethist::segmented_summary totals(by, rounded, workers);
    const nethist::selection every{};
    const std::size_t count = (records.size() + segment - 1) / segment;
    const auto part = [&](std::size_t index) {
        return records.subspan(index * segment,
                               std::min(segment, records.size() - index * segment));
    };
    if (count > 0) {
        totals.add_records(0, part(0), every);
        totals.end_segment(0);
    }
    for (std::size_t first = 1; first < count; first += workers) {
        const std::size_t wave = std::min<std::size_t>(workers, count - first);
        for (std::size_t at = 0; at < segment; at += 60) {
            for (std::size_t w = 0; w < wave; ++w) {
                const std::span<const char> bytes = part(first + w);
                if (at < bytes.size()) {
                    totals.add_records(static_cast<unsigned>(w), bytes.subspan(at, 60), every);
                }
            }
        }
        for (std::size_t w = 0; w < wave; ++w) {
            totals.end_segment(static_cast<unsigned>(w));
        }
    }
    return totals.finish();
}

// Sums in another order are equal where every value is a whole number (or tenths) of a plain
// size; elsewhere they only come close.
bool close(double a, double b) {
    if (a == b) {
        return true;
    }
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e15 || std::fabs(b) > 1e15) {
        return true; // sums of huge or unbounded values depend on their order
    }
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

void check_same(const nethist::summary_row& a, const nethist::summary_row& b) {
    fuzzing::check(a.group == b.group && a.name == b.name && a.network == b.network,
                   "the same groups");
    fuzzing::check(a.calls_to == b.calls_to && a.calls_from == b.calls_from, "the same calls");
    fuzzing::check(a.nodes == b.nodes, "the same distinct nodes");
    fuzzing::check(a.first_day == b.first_day && a.last_day == b.last_day, "the same dates");
    fuzzing::check(close(a.k_sent, b.k_sent) && close(a.k_received, b.k_received) &&
                       close(a.minutes_to, b.minutes_to) && close(a.minutes_from, b.minutes_from) &&
                       close(a.cps_average, b.cps_average),
                   "the same sums");
}

// The whole records of the archive, read through a stream in blocks of whole records.
std::span<const char> read_records(const std::uint8_t* data, std::size_t size) {
    const fuzzing::input_file input(fuzzing::as_text(data, size));
    nethist::archive_reader reader(input.get(), size);
    std::string read;
    for (std::span<const char> block = reader.next_block(); !block.empty();
         block = reader.next_block()) {
        fuzzing::check(block.size() % 60 == 0, "blocks are whole records");
        read.append(block.data(), block.size());
    }
    fuzzing::check(!reader.failed(), "the archive reads");
    fuzzing::check(reader.torn_bytes() == size % 60, "the torn bytes are the last ones");
    const std::span<const char> records(reinterpret_cast<const char*>(data), size / 60 * 60);
    fuzzing::check(read == std::string_view(records.data(), records.size()),
                   "the whole records are read");
    return records;
}

// The summary by `by` in one piece and in segments, checked and written; its number of calls.
std::uint64_t check_summary(nethist::grouping by, bool rounded, std::span<const char> records) {
    const std::optional<nethist::summary> s = summary_in_one_piece(by, rounded, records);
    std::uint64_t sum = 0;
    for (const nethist::summary_row& row : s->rows) {
        fuzzing::check(row.calls() > 0, "every group has a call");
        fuzzing::check(row.nodes <= s->totals.nodes, "a group has no more nodes than all");
        sum += row.calls();
    }
    fuzzing::check(sum == s->totals.calls(), "the groups add up to the totals");
    const std::optional<nethist::summary> split = summary_in_segments(by, rounded, records);
    fuzzing::check(split.has_value() && split->rows.size() == s->rows.size(),
                   "the same groups in segments");
    for (std::size_t i = 0; i < s->rows.size(); ++i) {
        check_same(s->rows[i], split->rows[i]);
    }
    check_same(s->totals, split->totals);
    const fuzzing::output_file table;
    nethist::write_summary_table(table.get(), *s, "netlog.vtb", {});
    nethist::write_summary_csv(table.get(), *s);
    return sum;
}

// The call's net.log line keeps the columns vantor reads, and its amounts can be right.
void check_net_log_line(const nethist::call& c, const std::string& line) {
    fuzzing::check(line.size() > net_log::fixed_width && line[net_log::minutes.first + 2] == '.',
                   "net.log columns");
    fuzzing::check(line.substr(net_log::minutes_unit.first, 6) == " min  ", "net.log columns");
    const auto within = [](double amount, double largest) {
        return amount >= 0 && amount <= largest;
    };
    fuzzing::check(within(c.k_sent, nethist::largest_kilobytes) &&
                       within(c.k_received, nethist::largest_kilobytes) &&
                       within(c.cps, nethist::largest_rate) &&
                       within(c.minutes, nethist::largest_minutes) &&
                       within(c.rounded_minutes, nethist::largest_minutes + 1),
                   "every amount can be right");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> records = read_records(data, size);
    const bool rounded = size > 0 && (data[0] & 1) != 0;
    std::uint64_t calls = 0;
    for (const nethist::grouping by :
         {nethist::grouping::year, nethist::grouping::month, nethist::grouping::day,
          nethist::grouping::hour, nethist::grouping::weekday, nethist::grouping::network,
          nethist::grouping::node}) {
        calls = check_summary(by, rounded, records);
    }

    const fuzzing::output_file net_log;
    std::uint64_t lines = 0;
    nethist::block_writer net_log_lines(net_log.get());
    nethist::visit_calls(records, nethist::selection{}, [&](const nethist::call& c) {
        const std::size_t before = net_log.text().size();
        nethist::write_net_log_line(net_log_lines, c);
        net_log_lines.flush();
        check_net_log_line(c, net_log.text().substr(before));
        ++lines;
    });
    fuzzing::check(lines == calls, "one net.log line per call");
    return 0;
}
