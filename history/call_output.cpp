#include "call_output.h"

#include <array>
#include <string>

#include "output_text.h"

namespace nethist {

namespace layout = record_layout;

std::string time_text(int seconds) {
    return format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void write_list_heading(std::FILE* out) {
    write_line(out, "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps "
                    "Minutes");
}

void write_list_line(std::FILE* out, const call& c, bool rounded) {
    std::string line = iso_date(c.date) + " " + time_text(c.seconds) + " ";
    line += c.to_call ? "To   " : "From ";
    line += std::string(c.node_text()) + " ";
    line += padded(c.network(), 14);
    line += " " + padded_left(plain_number(c.k_sent), 8);
    line += " " + padded_left(plain_number(c.k_received), 8);
    line += " " + padded_left(plain_number(c.cps), 6);
    line += rounded ? format(" %7.0f", c.rounded_minutes) : format(" %7.1f", c.minutes);
    write_line(out, line);
}

void write_net_log_line(std::FILE* out, const call& c) {
    const char* r = c.record;
    const auto bytes = [r](layout::field f) { return std::string_view(r + f.offset, f.width); };
    const std::size_t date = layout::date.offset; // yy/mm/dd
    std::string line;
    line.reserve(80);
    line.append(r + date + 3, 5); // mm/dd
    line += r[date + 2];          // the separator before the year
    line.append(r + date, 2);     // yy
    line += ' ';
    line += bytes(layout::time);
    line += ' ';
    line += bytes(layout::direction);
    line += ' ';
    line += bytes(layout::node);
    line += "  ";
    line += bytes(layout::k_sent);
    line += "  ";
    line += bytes(layout::k_received);
    line += "  ";
    line += bytes(layout::cps);
    line += " cps ";
    line += bytes(layout::minutes);
    line += " min  ";
    line += c.network();
    write_line(out, line);
}

} // namespace nethist
