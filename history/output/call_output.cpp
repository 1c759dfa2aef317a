// The list line and the net.log line of a call, built in place.
#include "output/call_output.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "net_log.h"
#include "output/output_text.h"

namespace nethist {

void write_list_heading(std::FILE* out) {
    write_line(out, "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps "
                    "Minutes");
}

namespace {

// `text` filled with spaces on the left to `width`.
char* put_left_padded(char* at, std::string_view text, std::size_t width) {
    for (std::size_t i = text.size(); i < width; ++i) {
        *at++ = ' ';
    }
    return put_text(at, text);
}

char* put_padded_number(char* at, double value, std::size_t width) {
    char text[number_room];
    const char* end = put_number(text, value);
    return put_left_padded(at, std::string_view(text, static_cast<std::size_t>(end - text)), width);
}

// " %7.1f" of the minutes, or " %7.0f" rounded. A value that is the double nearest to a
// number of tenths (what the fields nearly always hold) is written as those tenths, which is
// what printf writes for it; any other goes to printf.
char* put_list_minutes(char* at, double value, bool rounded) {
    const bool plain = value >= 0 && value < 1e9 && !std::signbit(value);
    if (plain && rounded) {
        const auto whole = static_cast<std::uint32_t>(value);
        if (static_cast<double>(whole) == value) {
            char text[16];
            const auto end = std::to_chars(text, text + sizeof text, whole).ptr;
            *at++ = ' ';
            return put_left_padded(at, std::string_view(text, static_cast<std::size_t>(end - text)),
                                   7);
        }
    } else if (plain) {
        const auto tenths = static_cast<std::uint64_t>(std::llround(value * 10));
        if (static_cast<double>(tenths) / 10 == value) {
            char text[32];
            char* end = std::to_chars(text, text + sizeof text - 2, tenths / 10).ptr;
            *end++ = '.';
            *end++ = static_cast<char>('0' + tenths % 10);
            *at++ = ' ';
            return put_left_padded(at, std::string_view(text, static_cast<std::size_t>(end - text)),
                                   7);
        }
    }
    char text[64];
    const int length = std::snprintf(text, sizeof text, rounded ? " %7.0f" : " %7.1f", value);
    return put_text(at, std::string_view(text, length > 0 ? static_cast<std::size_t>(length) : 0));
}

// The list line of a call without its newline, at `at` (which has block_writer::line_room
// bytes); gives its end.
char* put_list_line(char* at, const call& c, bool rounded) {
    at = put_date_and_time(at, c.date, c.seconds, ' ');
    at = put_text(at, c.to_call ? " To   " : " From ");
    at = put_text(at, c.node_text());
    *at++ = ' ';
    const std::string_view network = c.network();
    at = put_text(at, network);
    for (std::size_t i = network.size(); i < 14; ++i) {
        *at++ = ' ';
    }
    *at++ = ' ';
    at = put_padded_number(at, c.k_sent, 8);
    *at++ = ' ';
    at = put_padded_number(at, c.k_received, 8);
    *at++ = ' ';
    at = put_padded_number(at, c.cps, 6);
    return put_list_minutes(at, rounded ? c.rounded_minutes : c.minutes, rounded);
}

static_assert(block_writer::line_room > 4 * number_room + 200, "a whole line fits");

} // namespace

void write_list_line(std::FILE* out, const call& c, bool rounded) {
    std::array<char, block_writer::line_room> line;
    char* end = put_list_line(line.data(), c, rounded);
    *end++ = '\n';
    std::fwrite(line.data(), 1, static_cast<std::size_t>(end - line.data()), out);
}

void write_list_line(block_writer& out, const call& c, bool rounded) {
    out.end_line(put_list_line(out.room(), c, rounded));
}

namespace {

// The net.log line of a call without its newline, at `at` (which has block_writer::line_room
// bytes); gives its end.
char* put_net_log_line(char* at, const call& c) {
    net_log::put_fixed_columns(c.record, at);
    return put_text(at + net_log::fixed_width, c.network());
}

} // namespace

void write_net_log_line(std::FILE* out, const call& c) {
    std::array<char, block_writer::line_room> line;
    char* end = put_net_log_line(line.data(), c);
    *end++ = '\n';
    std::fwrite(line.data(), 1, static_cast<std::size_t>(end - line.data()), out);
}

void write_net_log_line(block_writer& out, const call& c) {
    out.end_line(put_net_log_line(out.room(), c));
}

} // namespace nethist
