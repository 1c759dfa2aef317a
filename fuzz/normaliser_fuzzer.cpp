// net.log through the normaliser: the input is the whole call log. Checks that the lines are read
// as a DOS program reads them and that sortnet.log keeps its layout for any log: one header line
// that one read of the accumulation takes whole, then one 60-character record and a newline per
// call line, grouped by network name and node number.
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "net_log.h"
#include "normaliser.h"

namespace {

using fuzzing::check;
using fuzzing::columns;

bool is_call_line(std::string_view line) {
    return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// The sorted record of a call line, field by field from its log columns.
std::string expected_record(std::string_view line) {
    namespace col = net_log;
    static constexpr std::array<col::columns, 12> fields = {{
        col::network,
        col::node,
        col::year,
        col::month,
        col::day,
        col::year_separator,
        col::time,
        col::direction,
        col::k_sent,
        col::k_received,
        col::cps,
        col::minutes,
    }};
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i == 6) {
            record += ' '; // between the date and the time
        }
        record += columns(line, fields[i].first, fields[i].width);
    }
    return record;
}

// A stamp is the first 17 characters of a line: of the first (or last) line that holds 17
// characters before its newline, counted from that end of the log; when no line does, the end
// line's own text followed by anything but a newline.
void check_stamp(std::string_view stamp, const std::vector<std::string>& lines, bool from_end) {
    constexpr std::size_t width = 17;
    check(stamp.size() == width, "a period stamp is 17 characters");
    check(stamp.find('\n') == std::string_view::npos, "a period stamp holds no newline");
    const auto text_of = [](std::string_view line) {
        if (fuzzing::ends_with_newline(line)) {
            line.remove_suffix(1);
        }
        return line;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = text_of(lines[from_end ? lines.size() - 1 - i : i]);
        if (text.size() >= width) {
            check(stamp == text.substr(0, width), "a period stamp is the nearest full line's");
            return;
        }
    }
    const std::string_view text = text_of(from_end ? lines.back() : lines.front());
    check(stamp.substr(0, text.size()) == text, "a period stamp begins with its line's text");
}

void check_header(std::string_view header, const std::vector<std::string>& lines, int day_count) {
    check(fuzzing::ends_with_newline(header), "the header line ends with a newline");
    check(header.size() <= net_log::line_limit, "one read of sortnet.log takes the header whole");
    check(header.size() > 51, "the header line holds both stamps and the day count");
    check(header.substr(0, 6) == "From: ", "the header line begins with \"From: \"");
    check(header.substr(23, 5) == " To: ", "\" To: \" follows the From stamp");
    check(header.substr(45, 6) == " For: ", "\" For: \" follows the To stamp");
    check_stamp(header.substr(6, 17), lines, true);
    check_stamp(header.substr(28, 17), lines, false);
    const std::string tail =
        std::to_string(day_count) + (day_count == 1 ? " day" : " days") + " Nodes: ALL\n";
    check(header.substr(51) == tail, "the header line ends with the day count and \"Nodes: ALL\"");
}

// The sorted records after the header of sortnet.log, each checked for its width.
std::vector<std::string> sorted_records(const std::string& sortnet, std::size_t header_end) {
    std::vector<std::string> records;
    for (std::size_t at = header_end + 1; at < sortnet.size();) {
        const std::size_t end = sortnet.find('\n', at);
        check(end != std::string::npos, "every sorted record ends with a newline");
        check(end - at == vantor::sorted_record_width, "every sorted record is 60 characters");
        records.emplace_back(sortnet, at, end - at);
        at = end + 1;
    }
    return records;
}

// The records stand in order, and they are exactly those of the call lines.
void check_records(std::vector<std::string> records, const std::vector<std::string>& lines) {
    for (std::size_t i = 1; i < records.size(); ++i) {
        check(records[i - 1].compare(0, 20, records[i], 0, 20) <= 0,
              "the records stand in order of network name and node number");
    }
    std::vector<std::string> expected;
    for (const std::string& line : lines) {
        if (is_call_line(line)) {
            expected.push_back(expected_record(line));
        }
    }
    std::sort(expected.begin(), expected.end());
    std::sort(records.begin(), records.end());
    check(records == expected, "every call line gives its record once, and nothing else does");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzing::as_text(data, size);

    const fuzzing::input_file log(bytes);
    bool more_lines = false;
    const std::vector<std::string> lines = vantor::read_log_lines(log.get(), more_lines);

    const std::vector<std::string> all_lines = fuzzing::text_lines(bytes, net_log::line_limit);
    const std::size_t kept = std::min(all_lines.size(), net_log::analysed_lines);
    check(std::equal(lines.begin(), lines.end(), all_lines.begin(), all_lines.begin() + kept) &&
              lines.size() == kept,
          "net.log is read as the first 200 lines of at most 80 characters, CR LF as newline");
    check(more_lines == (all_lines.size() > kept), "lines after the 200th are reported");

    int day_count = 1;
    const std::string sortnet = vantor::make_sortnet_log(lines, day_count);
    if (lines.empty()) {
        check(sortnet.empty(), "an empty log gives an empty sortnet.log");
        check(day_count == 1, "an empty log leaves the day count at 1");
        return 0;
    }

    const std::size_t header_end = sortnet.find('\n');
    check(header_end != std::string::npos, "sortnet.log has a header line");
    check_header(std::string_view(sortnet).substr(0, header_end + 1), lines, day_count);
    check_records(sorted_records(sortnet, header_end), lines);
    return 0;
}
