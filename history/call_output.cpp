/*
 * Writes single calls as text to a C stream, in two forms: the aligned columns of the list, under
 * a heading, and net.log lines. The list is built from the values parsed into the call, while a
 * net.log line copies most of its fields byte for byte from the record the call points to. Each
 * line is gathered in a line_builder and written in one go.
 */
#include "call_output.h"

#include <array>
#include <string>

#include "output_text.h"

namespace nethist {

namespace layout = record_layout;

// Hours are not wrapped at 24: 3661 gives 01:01:01 and 90000 gives 25:00:00.
std::string time_text(int seconds) {
    return format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void write_list_heading(std::FILE* out) {
    write_line(out, "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps "
                    "Minutes");
}

void write_list_line(std::FILE* out, const call& c, bool rounded) {
    line_builder line;
    line.add_date(c.date.year, c.date.month, c.date.day);
    line.add(' ');
    line.add_time(c.seconds);
    // Both texts are six characters wide, which keeps the columns after them aligned.
    line.add(c.to_call ? " To   " : " From ");
    line.add(c.node_text());
    line.add(' ');
    line.add_padded(c.network(), 14);
    line.add(' ');
    line.add_padded_left(plain_number(c.k_sent), 8);
    line.add(' ');
    line.add_padded_left(plain_number(c.k_received), 8);
    line.add(' ');
    line.add_padded_left(plain_number(c.cps), 6);
    char minutes[64];
    const int length = std::snprintf(minutes, sizeof minutes, rounded ? " %7.0f" : " %7.1f",
                                     rounded ? c.rounded_minutes : c.minutes);
    line.add(std::string_view(minutes, length > 0 ? static_cast<std::size_t>(length) : 0));
    line.write(out);
}

void write_net_log_line(std::FILE* out, const call& c) {
    // Points into the block the call was read from, so that block must still be in memory when the
    // line is written.
    const char* r = c.record;
    const auto bytes = [r](layout::field f) { return std::string_view(r + f.offset, f.width); };
    const std::size_t date = layout::date.offset; // yy/mm/dd
    line_builder line;
    // The record's yy/mm/dd is reordered to month first: 94/03/14 becomes 03/14/94, with the
    // record's own separators.
    line.add(std::string_view(r + date + 3, 5)); // mm/dd
    line.add(r[date + 2]);                       // the separator before the year
    line.add(std::string_view(r + date, 2));     // yy
    line.add(' ');
    line.add(bytes(layout::time));
    line.add(' ');
    line.add(bytes(layout::direction));
    line.add(' ');
    line.add(bytes(layout::node));
    line.add("  ");
    line.add(bytes(layout::k_sent));
    line.add("  ");
    line.add(bytes(layout::k_received));
    line.add("  ");
    line.add(bytes(layout::cps));
    line.add(" cps ");
    line.add(bytes(layout::minutes));
    line.add(" min  ");
    line.add(c.network());
    line.write(out);
}

} // namespace nethist
