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
#include "text/text_width.h"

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
char* put_list_line(char* at, const call& c, bool rounded, shown_names& names) {
    at = put_date_and_time(at, c.date, c.seconds, ' ');
    at = put_text(at, c.to_call ? " To   " : " From ");
    at = put_shown_node(at, c, names);
    *at++ = ' ';
    at = put_text(at, names.of_network(c).list_cell);
    *at++ = ' ';
    at = put_padded_number(at, c.k_sent, 8);
    *at++ = ' ';
    at = put_padded_number(at, c.k_received, 8);
    *at++ = ' ';
    at = put_padded_number(at, c.cps, 6);
    return put_list_minutes(at, rounded ? c.rounded_minutes : c.minutes, rounded);
}

// A shown name of 15 characters takes at most 4 bytes each.
static_assert(block_writer::line_room > 4 * number_room + 400, "a whole line fits");

// True when every byte is printable ASCII (0x20-0x7E).
bool printable_ascii(std::string_view text) {
    for (const char b : text) {
        if (b < 0x20 || b > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

char* put_shown_node(char* at, const call& c, shown_names& names) {
    const std::string_view node = c.node_text();
    if (c.node_number >= 0 || printable_ascii(node)) {
        return put_text(at, node);
    }
    return put_text(at, padded(names.of(node).text, node.size()));
}

void write_list_line(block_writer& out, const call& c, bool rounded, shown_names& names) {
    out.end_line(put_list_line(out.room(), c, rounded, names));
}

namespace {

// The net.log line of a call without its newline, at `at` (which has block_writer::line_room
// bytes); gives its end.
char* put_net_log_line(char* at, const call& c) {
    net_log::put_fixed_columns(c.record, at);
    return put_text(at + net_log::fixed_width, c.network());
}

// True when a byte of the record is a control byte (below 0x20, or 0x7F), looked at a word at
// a time: the line of nearly every record is written as it was built.
bool record_has_controls(const char* record) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t high = ones * 0x80;
    static_assert(record_layout::record_size == 60);
    std::uint64_t found = 0;
    for (const std::size_t at : {0, 8, 16, 24, 32, 40, 48, 52}) {
        std::uint64_t word = 0;
        std::memcpy(&word, record + at, 8);
        const std::uint64_t del = word ^ (ones * 0x7F); // 0 where the byte is DEL
        found |= ((word - ones * 0x20) & ~word & high) | ((del - ones) & ~del & high);
    }
    return found != 0;
}

// The control bytes of the line of `c` from `first` to `end` made spaces.
char* without_controls(const call& c, char* first, char* end) {
    if (!record_has_controls(c.record)) {
        return end;
    }
    for (char* at = first; at != end; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte == 0x7F) {
            *at = ' ';
        }
    }
    return end;
}

} // namespace

void write_net_log_line(block_writer& out, const call& c) {
    out.end_line(without_controls(c, out.room(), put_net_log_line(out.room(), c)));
}

} // namespace nethist
