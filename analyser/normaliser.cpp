// Implementation details: the lines are kept as read and ordered through sort keys that put the
// network name (filled to 16) and the node number before the line itself; an exchange sort over
// their indices orders them while the keys stay where they are.
#include "normaliser.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "day_arithmetic.h"
#include "line_reader.h"
#include "platform.h"
#include "unique_file.h"

namespace vantor {

namespace {

// A line's stamp: its date, a space and its time.
constexpr std::size_t stamp_width = net_log::time.first + net_log::time.width;
// The sort key puts the network name, a space and the node number before the line.
constexpr std::size_t key_prefix_width = net_log::network.width + 1 + net_log::node.width;

struct piece {
    std::size_t column; // first column in the log line
    std::size_t width;
};

constexpr piece from(net_log::columns c) {
    return {c.first, c.width};
}

// The sorted record, field by field, as taken from the log line. Column 27 is a space of its own.
constexpr piece record_network = from(net_log::network);
constexpr std::array<piece, 5> record_head = {{
    from(net_log::node), from(net_log::year), from(net_log::month), from(net_log::day),
    from(net_log::year_separator), // the slash between day and year
}};
constexpr std::array<piece, 6> record_tail = {{
    from(net_log::time),
    from(net_log::direction),
    from(net_log::k_sent),
    from(net_log::k_received),
    from(net_log::cps),
    from(net_log::minutes),
}};

constexpr std::size_t record_width() {
    std::size_t width = record_network.width + 1;
    for (const piece& p : record_head) {
        width += p.width;
    }
    for (const piece& p : record_tail) {
        width += p.width;
    }
    return width;
}
static_assert(record_width() == sorted_record_width);

bool is_call_line(std::string_view line) {
    return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// A two-character date piece as the standard string-to-integer conversion reads it.
int date_number(std::string_view stamp, net_log::columns piece) {
    const std::array<char, 3> text = {stamp[piece.first], stamp[piece.first + 1], '\0'};
    return static_cast<int>(std::strtol(text.data(), nullptr, 10));
}

struct date {
    int day;
    int month;
    int year;
};

date stamp_date(std::string_view stamp) {
    return {date_number(stamp, net_log::day), date_number(stamp, net_log::month),
            century_year(date_number(stamp, net_log::year))};
}

bool has_full_stamp(std::string_view line) {
    return line_text(line).size() >= stamp_width;
}

// The date and time that the first line (or, with `from_end`, the last line) of the log stands
// for: its first 17 characters. A line too short to hold them (a blank line, or the newline left
// over from a line of 80 characters) takes the stamp of the nearest line that has one, so that a
// log ending in such a line still states its period; when no line has one, the stamp is the
// line's own text filled with spaces.
std::string stamp(std::span<const std::string> lines, bool from_end) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[from_end ? lines.size() - 1 - i : i];
        if (has_full_stamp(line)) {
            return column_text(line_text(line), 0, stamp_width);
        }
    }
    return column_text(line_text(from_end ? lines.back() : lines.front()), 0, stamp_width);
}

} // namespace

std::vector<std::string> read_log_lines(std::FILE* file, bool& more_lines) {
    line_reader reader(file, net_log::line_limit);
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < net_log::analysed_lines && reader.next(line)) {
        lines.push_back(line);
    }
    more_lines = lines.size() == net_log::analysed_lines && reader.next(line);
    return lines;
}

std::string sort_key(std::string_view line) {
    const std::string_view text = line_text(line);
    std::string key = column_text(text, record_network.column, record_network.width);
    key += ' ';
    key += column_text(text, net_log::node.first, net_log::node.width);
    key += line;
    return key;
}

std::string sorted_record(std::string_view line) {
    const std::string_view text = line_text(line);
    std::string record = column_text(text, record_network.column, record_network.width);
    for (const piece& p : record_head) {
        record += column_text(text, p.column, p.width);
    }
    record += ' ';
    for (const piece& p : record_tail) {
        record += column_text(text, p.column, p.width);
    }
    return record;
}

int period_days(std::span<const std::string> lines) {
    if (lines.empty()) {
        return 1;
    }
    const date from = stamp_date(stamp(lines, true));
    const date to = stamp_date(stamp(lines, false));
    return days_between(from.day, from.month, from.year, to.day, to.month, to.year) + 1;
}

std::string make_sortnet_log(std::span<const std::string> lines, int& day_count) {
    std::string out;
    if (lines.empty()) {
        return out;
    }
    day_count = period_days(lines);

    std::vector<std::string> keys;
    keys.reserve(lines.size());
    for (const std::string& line : lines) {
        keys.push_back(sort_key(line));
    }
    // Exchange sort over references to the keys; the keys themselves never move.
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    for (std::size_t j = 0; j + 1 < order.size(); ++j) {
        for (std::size_t i = j + 1; i < order.size(); ++i) {
            if (keys[order[j]] > keys[order[i]]) {
                std::swap(order[j], order[i]);
            }
        }
    }

    out += "From: " + stamp(lines, true) + " To: " + stamp(lines, false);
    out += " For: " + std::to_string(day_count) + (day_count == 1 ? " day" : " days");
    out += " Nodes: ALL\n";
    for (const std::size_t index : order) {
        const std::string_view line = std::string_view(keys[index]).substr(key_prefix_width);
        if (is_call_line(line)) {
            out += sorted_record(line);
            out += '\n';
        }
    }
    return out;
}

namespace {

// Replaces sortnet.log by `text`; false when the file could not be created or written whole, and
// then what was written of it is removed.
// The directory may be writable by others, so an earlier file or a link of that name is removed
// and the file created anew, never opened through a link: a link planted there would otherwise
// make the run overwrite whatever it points to. Anything else of that name (a directory) stays,
// and the create fails.
bool write_sortnet_log(const std::string& text) {
    std::error_code ec;
    const std::filesystem::file_status found = std::filesystem::symlink_status("sortnet.log", ec);
    if (std::filesystem::is_regular_file(found) || std::filesystem::is_symlink(found)) {
        std::filesystem::remove("sortnet.log", ec);
    }
    files::unique_file file(
        platform::create_exclusive("sortnet.log", platform::file_content::text));
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    if (files::close(file) && written) {
        return true;
    }
    // A working file cut short (a full disk, a file size limit) is of no use to anyone: it goes.
    std::filesystem::remove("sortnet.log", ec);
    return false;
}

} // namespace

normalise_result build_sortnet_log(run_state& state) {
    normalise_result result;
    // sortnet.log is emptied before net.log is opened, so that no earlier run's working file
    // can survive a run that stops here.
    if (!write_sortnet_log("")) {
        result.status = normalise_status::sortnet_not_created;
        return result;
    }
    files::unique_file log = files::open("net.log", "rb");
    if (!log) {
        result.status = normalise_status::log_not_opened;
        return result;
    }
    const std::vector<std::string> lines = read_log_lines(log.get(), result.lines_dropped);
    const bool read_failed = std::ferror(log.get()) != 0;
    log.reset();
    if (read_failed) {
        result.status = normalise_status::log_not_read;
        return result;
    }
    if (!write_sortnet_log(make_sortnet_log(lines, state.day_count))) {
        result.status = normalise_status::sortnet_not_created;
    }
    return result;
}

} // namespace vantor
