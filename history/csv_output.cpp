/*
 * Writes calls and summaries as CSV. A call's line is put together by functions that each write at
 * a pointer and give back the new end, so the same code fills a local buffer for a C stream or the
 * room of a block_writer directly. Summary rows are built as strings instead, with columns that
 * depend on the grouping. Headings are written separately for calls, so the caller writes that one
 * first.
 */
#include "csv_output.h"

#include <array>
#include <cstring>
#include <string>

#include "call_output.h"
#include "output_text.h"

namespace nethist {

// The column names must keep the order in which put_csv_call writes its fields.
void write_csv_call_heading(std::FILE* out) {
    write_line(out, "date,time,direction,node,network,k_sent,k_received,cps,minutes");
}

namespace {

// Checks no bounds: the caller must have room for the whole text, as the assertion on line_room
// below provides for.
char* put_text(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Only a field holding a comma, a quote or a line break is put in quotes, and a quote inside is
// doubled: A"B becomes "A""B". The worst case is twice the text and two more characters.
char* put_csv_field(char* at, std::string_view text) {
    bool plain = true;
    for (const char c : text) {
        plain = plain && c != ',' && c != '"' && c != '\r' && c != '\n';
    }
    if (plain) {
        return put_text(at, text);
    }
    *at++ = '"';
    for (const char c : text) {
        if (c == '"') {
            *at++ = '"';
        }
        *at++ = c;
    }
    *at++ = '"';
    return at;
}

// The line of a call without its newline, at `at` (which has block_writer::line_room bytes);
// gives its end.
char* put_csv_call(char* at, const call& c, bool rounded) {
    const auto year = static_cast<unsigned>(c.date.year);
    // The year is written as two pairs of digits, 1994 as 19 and 94, which holds for years up to
    // 9999.
    at = put_two_digits(at, year / 100 % 100);
    at = put_two_digits(at, year % 100);
    *at++ = '-';
    at = put_two_digits(at, static_cast<unsigned>(c.date.month));
    *at++ = '-';
    at = put_two_digits(at, static_cast<unsigned>(c.date.day));
    *at++ = ',';
    const auto seconds = static_cast<unsigned>(c.seconds);
    at = put_two_digits(at, seconds / 3600);
    *at++ = ':';
    at = put_two_digits(at, seconds / 60 % 60);
    *at++ = ':';
    at = put_two_digits(at, seconds % 60);
    at = put_text(at, c.to_call ? ",To," : ",From,");
    at = put_csv_field(at, c.node_text());
    *at++ = ',';
    at = put_csv_field(at, c.network());
    *at++ = ',';
    at = put_number(at, c.k_sent);
    *at++ = ',';
    at = put_number(at, c.k_received);
    *at++ = ',';
    at = put_number(at, c.cps);
    *at++ = ',';
    return put_number(at, rounded ? c.rounded_minutes : c.minutes);
}

// Sets aside number_room for each of the four amounts, and 100 characters for the date, time,
// direction, names, separators and quotes. A new column must be counted in here.
static_assert(block_writer::line_room > 4 * number_room + 100, "a whole line fits");

} // namespace

void write_csv_call(std::FILE* out, const call& c, bool rounded) {
    std::array<char, block_writer::line_room> line;
    char* end = put_csv_call(line.data(), c, rounded);
    *end++ = '\n';
    std::fwrite(line.data(), 1, static_cast<std::size_t>(end - line.data()), out);
}

void write_csv_call(block_writer& out, const call& c, bool rounded) {
    // The line is built in the writer's own room, without a copy; end_line is told where it ends.
    out.end_line(put_csv_call(out.room(), c, rounded));
}

void write_summary_csv(std::FILE* out, const summary& s) {
    // Decides the columns in three places, the heading, the network after the label and the end of
    // each row, which have to change together.
    const bool nodes = s.by == grouping::node;
    std::string heading = nodes ? "node,network" : std::string(grouping_name(s.by));
    heading += ",calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,cps_average";
    heading += nodes ? ",first_date,last_date" : ",nodes";
    write_line(out, heading);
    const char* minutes = s.rounded ? "%.0f,%.0f," : "%.1f,%.1f,";
    for (const summary_row& row : s.rows) {
        std::string line = csv_field(row.label) + ",";
        if (nodes) {
            line += csv_field(row.network) + ",";
        }
        // The casts match %llu whatever type the platform uses for 64-bit counts.
        line += format("%llu,%llu,%llu,", static_cast<unsigned long long>(row.calls_to),
                       static_cast<unsigned long long>(row.calls_from),
                       static_cast<unsigned long long>(row.calls()));
        line += format("%.0f,%.0f,", row.k_sent, row.k_received);
        line += format(minutes, row.minutes_to, row.minutes_from);
        line += format("%.1f", row.cps_average);
        line += nodes ? "," + row.first_date + "," + row.last_date
                      : format(",%llu", static_cast<unsigned long long>(row.nodes));
        write_line(out, line);
    }
}

} // namespace nethist
