// nethist's reading of netlog.vtb: the input is the archive. It is read in whole records, each
// record as a call, and summarised by every grouping, the summary written as a table and as CSV
// and the calls as net.log lines. Invariants: the bytes after the last whole record are the
// torn ones, the groups' calls add up to the totals, no group has more distinct nodes than the
// totals, and every net.log line keeps the columns vantor reads.
#include "archive_reader.h"
#include "call_output.h"
#include "call_record.h"
#include "csv_output.h"
#include "fuzz_support.h"
#include "summary.h"
#include "summary_table.h"

#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::input_file input(fuzzing::as_text(data, size));
    nethist::archive_reader reader(input.get(), size);
    bool first = true;
    std::uint64_t calls = 0;
    const nethist::call_source source = [&](const nethist::call_visitor& visit) {
        if (!first && !reader.restart()) {
            return false;
        }
        nethist::call c{};
        for (std::span<const char> block = reader.next_block(); !block.empty();
             block = reader.next_block()) {
            fuzzing::check(block.size() % 60 == 0, "blocks are whole records");
            for (std::size_t at = 0; at < block.size(); at += 60) {
                if (nethist::read_call(nethist::record_bytes(block.data() + at, 60), c) ==
                    nethist::record_kind::call) {
                    visit(c);
                }
            }
        }
        first = false;
        return !reader.failed();
    };

    const bool rounded = size > 0 && (data[0] & 1) != 0;
    for (const nethist::grouping by :
         {nethist::grouping::year, nethist::grouping::month, nethist::grouping::day,
          nethist::grouping::hour, nethist::grouping::weekday, nethist::grouping::network,
          nethist::grouping::node}) {
        const std::optional<nethist::summary> s = nethist::build_summary(by, rounded, source);
        fuzzing::check(s.has_value(), "the archive reads");
        fuzzing::check(reader.torn_bytes() == size % 60, "the torn bytes are the last ones");
        std::uint64_t sum = 0;
        for (const nethist::summary_row& row : s->rows) {
            fuzzing::check(row.calls() > 0, "every group has a call");
            fuzzing::check(row.nodes <= s->totals.nodes, "a group has no more nodes than all");
            sum += row.calls();
        }
        fuzzing::check(sum == s->totals.calls(), "the groups add up to the totals");
        calls = sum;
        const fuzzing::output_file table;
        nethist::write_summary_table(table.get(), *s, "netlog.vtb", {});
        nethist::write_summary_csv(table.get(), *s);
    }

    const fuzzing::output_file net_log;
    std::uint64_t lines = 0;
    source([&](const nethist::call& c) {
        const std::size_t before = net_log.text().size();
        nethist::write_net_log_line(net_log.get(), c);
        const std::string line = net_log.text().substr(before);
        fuzzing::check(line.size() >= 66 && line[57] == '.', "net.log columns");
        fuzzing::check(line.substr(59, 6) == " min  ", "net.log columns");
        ++lines;
    });
    fuzzing::check(lines == calls, "one net.log line per call");
    return 0;
}
