/*
 * Prints a summary as fixed-width text, line by line, to an open stream. write_summary_table picks
 * the widths from the grouping, writes the title, period and headings, and then sends each row and
 * finally the totals through line_of. line_of joins a padded label to the fields made by numbers,
 * so rows and totals share one layout. The headings repeat the field widths of numbers in a format
 * string of their own, and the width constants repeat them again, so a change to one field has to
 * be made in all of these places.
 */
#include "summary_table.h"

#include <string>

#include "output_text.h"

namespace nethist {

namespace {

constexpr std::size_t group_width = 14;      // time and network tables
constexpr std::size_t node_label_width = 20; // node number, a space, the network name
// The sum of the fields in numbers, each with its leading space: 9 + 9 + 7 for the transfer, 8 + 8
// for the minutes, 5 + 5 + 7 for the calls.
constexpr std::size_t numbers_width = 58;    // K-Sent to calls Total
constexpr std::size_t nodes_width = 7;
constexpr std::size_t dates_width = 22;

std::string_view heading_of(grouping by) {
    switch (by) {
    case grouping::year:
        return "Year";
    case grouping::month:
        return "Month";
    case grouping::day:
        return "Day";
    case grouping::hour:
        return "Hour";
    case grouping::weekday:
        return "Weekday";
    case grouping::network:
        return "Network";
    case grouping::node:
        break;
    }
    // Two spaces put "Network" at column 6, where line_of starts the name after a five-column
    // number and a space.
    return "Node  Network";
}

// Places `text` in the middle of columns [first, first + width) of `line`.
void centre(std::string& line, std::size_t first, std::size_t width, std::string_view text) {
    // `text` must not be longer than `width`, as the subtraction is unsigned. "*Data Transfer*"
    // has 15 characters: in 23 columns it starts (23 - 15) / 2 = 4 after `first`.
    const std::size_t at = first + (width - text.size()) / 2;
    if (line.size() < at + text.size()) {
        // The line has to reach the end of the text first, since replace throws when its position
        // lies past the end.
        line.resize(at + text.size(), ' ');
    }
    line.replace(at, text.size(), text);
}

std::string selection_text(const selection& s) {
    std::string text = " Network: ";
    if (s.network_prefix.empty()) {
        text += "ALL";
    } else {
        text += s.network_prefix.substr(0, 14);
        text += '*';
    }
    text += " Node: ";
    text += s.node_number ? format("%05d", static_cast<int>(*s.node_number)) : "ALL";
    text += " Calls: ";
    text += s.direction == direction_choice::any  ? "ALL"
            : s.direction == direction_choice::to ? "To"
                                                  : "From";
    return text;
}

std::string period_text(const summary_row& totals) {
    // No first date means no calls. Returning here keeps the empty dates away from the day count,
    // whose result is used unchecked.
    if (totals.first_date.empty()) {
        return "From: none To: none For: 0 days";
    }
    // Both end days count: the 1st to the 3rd is 2 + 1 = 3 days, and a single date gives 0 + 1 =
    // "1 day".
    const int days = *days_between_iso(totals.first_date, totals.last_date) + 1;
    return "From: " + totals.first_date + " To: " + totals.last_date +
           format(" For: %d day%s", days, days == 1 ? "" : "s");
}

std::string numbers(const summary_row& row, bool rounded) {
    // Rounded minutes lose their decimal but keep the width of 7, so the columns stay put.
    const char* minutes = rounded ? " %7.0f %7.0f" : " %7.1f %7.1f";
    return format(" %8.0f %8.0f %6.1f", row.k_sent, row.k_received, row.cps_average) +
           format(minutes, row.minutes_to, row.minutes_from) +
           format(" %4llu %4llu %6llu", static_cast<unsigned long long>(row.calls_to),
                  static_cast<unsigned long long>(row.calls_from),
                  static_cast<unsigned long long>(row.calls()));
}

std::string line_of(const summary& s, const summary_row& row) {
    if (s.by == grouping::node) {
        std::string label = padded(row.label, 5) + " " + row.network;
        return padded(label, node_label_width) + numbers(row, s.rounded) + " " +
               padded_left(row.first_date, 10) + " " + padded_left(row.last_date, 10);
    }
    return padded(row.label, group_width) + numbers(row, s.rounded) +
           format(" %6llu", static_cast<unsigned long long>(row.nodes));
}

} // namespace

void write_summary_table(std::FILE* out, const summary& s, std::string_view file_name,
                         const selection& selected) {
    const bool nodes = s.by == grouping::node;
    const std::size_t label_width = nodes ? node_label_width : group_width;
    const std::size_t width = label_width + numbers_width + (nodes ? dates_width : nodes_width);
    const std::string rule(width, '=');
    const std::string_view mode =
        s.rounded ? "Times rounded to next minute" : "Times are actual connect time";

    std::string title = "    ** NETWORK TRAFFIC HISTORY ** Vantorel v" VANTOREL_VERSION " ** ";
    title += file_name;
    write_line(out, title);
    write_line(out, period_text(s.totals) + selection_text(selected));
    // Two signs close the banner and the rest lead it: for 79 columns and the 28 characters of the
    // rounded text, 79 - 28 - 2 = 49.
    write_line(out, std::string(width - mode.size() - 2, '=') + std::string(mode) + "==");

    std::string groups;
    // The offsets follow the fields of numbers: the minutes start after 9 + 9 + 7 = 25 columns and
    // the calls after 16 more, at 41.
    centre(groups, label_width + 1, 23, "*Data Transfer*");
    centre(groups, label_width + 25, 15, "*Minutes*");
    centre(groups, label_width + 41, 17, "*Calls*");
    write_line(out, groups);
    std::string headings = padded(heading_of(s.by), label_width) +
                           format(" %8s %8s %6s %7s %7s %4s %4s %6s", "K-Sent", "K-Recd", "Av.cps",
                                  "To", "From", "To", "From", "Total");
    headings += nodes ? format(" %10s %10s", "First", "Last") : format(" %6s", "Nodes");
    write_line(out, headings);
    write_line(out, rule);

    for (const summary_row& row : s.rows) {
        write_line(out, line_of(s, row));
    }
    write_line(out, rule);
    // A copy, because the summary is const and the totals line of the node table leaves the
    // network name blank.
    summary_row totals = s.totals;
    if (nodes) {
        totals.network.clear();
    }
    write_line(out, line_of(s, totals));
    write_line(out, rule);
}

} // namespace nethist
