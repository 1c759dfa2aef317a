// sortnet.log through the call accumulation and the report, with actual and with rounded minutes:
// the input is the whole working file. Checks that report.net keeps its shape for any input: a
// header block per header line, one line per node (a run of records with the same node key), and
// the grand totals with the ratio block and the closing rule, every line ending with a newline.
#include "fuzz_support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "accumulation.h"
#include "platform.h"
#include "run_state.h"

namespace {

using fuzzing::check;

platform::local_time fixed_time() {
    return {.year = 1994, .month = 11, .day = 30, .hour = 23, .minute = 59, .second = 58};
}

const std::string rule(78, '=');

bool column_is(std::string_view line, std::size_t column, char c) {
    return column < line.size() && line[column] == c;
}

struct expected_shape {
    std::size_t header_lines = 0;       // lines that write a header block
    std::size_t header_line_breaks = 0; // of those, the ones that end with a newline
    std::size_t node_lines = 1;         // the last node line is written even without records
};

// What the lines of sortnet.log make of the report: a line with ':' in column 4 is a header line,
// else one with '.' in column 58 a record; a record whose columns 0-19 differ from the previous
// record's starts a new node.
expected_shape shape_of(const std::vector<std::string>& lines) {
    expected_shape shape;
    const std::string* previous_record = nullptr;
    for (const std::string& line : lines) {
        if (column_is(line, 4, ':')) {
            ++shape.header_lines;
            shape.header_line_breaks += fuzzing::ends_with_newline(line) ? 1 : 0;
        } else if (column_is(line, 58, '.')) {
            if (previous_record != nullptr && previous_record->compare(0, 20, line, 0, 20) != 0) {
                ++shape.node_lines;
            }
            previous_record = &line;
        }
    }
    return shape;
}

std::vector<std::string_view> report_lines(std::string_view report) {
    std::vector<std::string_view> lines;
    while (!report.empty()) {
        const std::size_t end = report.find('\n');
        lines.push_back(report.substr(0, end));
        report.remove_prefix(end == std::string_view::npos ? report.size() : end + 1);
    }
    return lines;
}

void check_report(const std::string& report, const expected_shape& shape) {
    check(fuzzing::ends_with_newline(report), "the report is not empty and ends with a newline");
    // Per header block: the title line, the header line, banner, two headings and a rule. Per
    // node one line. At the end: rule, totals, rule, five ratio lines, rule.
    const std::size_t breaks =
        5 * shape.header_lines + shape.header_line_breaks + shape.node_lines + 3 + 5 + 1;
    check(static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')) == breaks,
          "the report has a header block per header line, a line per node and the totals");

    const std::vector<std::string_view> lines = report_lines(report);
    const std::size_t n = lines.size(); // at least nine, by the count above
    check(lines[n - 1] == rule && lines[n - 7] == rule && lines[n - 9] == rule,
          "rules stand around the grand totals and close the report");
    check(lines[n - 8].substr(0, 16) == "    Grand Totals", "the grand totals line");
    check(lines[n - 6].substr(0, 7) == "TOT. K:" && lines[n - 2].substr(0, 9) == "CALL/DAY:",
          "the ratio block");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzing::as_text(data, size);
    const expected_shape shape = shape_of(fuzzing::text_lines(bytes, 80));

    for (const int round_times : {0, 1}) {
        const fuzzing::input_file sortnet(bytes);
        const fuzzing::output_file report;
        const fuzzing::output_file console;
        vantor::run_state state;
        state.round_times = round_times;
        state.report_file = report.get();
        state.console = console.get();
        state.local_time = fixed_time;
        vantor::accumulate_calls(state, sortnet.get());
        check_report(report.text(), shape);
    }
    return 0;
}
