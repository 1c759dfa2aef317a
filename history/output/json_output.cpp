// Writes the summary as one JSON document and the calls as JSON Lines.
#include "output/json_output.h"

#include <array>
#include <cmath>
#include <string>

#include "calendar/calendar.h"
#include "output/json_text.h"

namespace nethist {

namespace {

// Writes what `text` holds and empties it, so that a document of many rows never waits whole in
// memory.
void flush_text(std::FILE* out, std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
    text.clear();
}

void optional_date(json_writer& w, const std::optional<int>& day) {
    if (day) {
        w.string(iso_date_of_day(*day));
    } else {
        w.null();
    }
}

void selection_object(json_writer& w, const selection& s) {
    w.begin_object();
    w.key("from");
    optional_date(w, s.first_day);
    w.key("to");
    optional_date(w, s.last_day);
    w.key("network");
    if (s.network_prefix.empty()) {
        w.null();
    } else {
        w.string(shown_argument(s.network_prefix));
    }
    w.key("node");
    if (s.node_number) {
        w.string(format("%05d", static_cast<int>(*s.node_number)));
    } else {
        w.null();
    }
    w.key("direction");
    if (s.direction == direction_choice::any) {
        w.null();
    } else {
        w.string(s.direction == direction_choice::to ? "to" : "from");
    }
    w.end_object();
}

// The figures every row has, as the CSV writes them.
void figures(json_writer& w, const summary_row& row, bool rounded) {
    w.key("calls_to").number(row.calls_to);
    w.key("calls_from").number(row.calls_from);
    w.key("calls").number(row.calls());
    w.key("k_sent").decimal(format("%.0f", row.k_sent));
    w.key("k_received").decimal(format("%.0f", row.k_received));
    const char* minutes = rounded ? "%.0f" : "%.1f";
    w.key("minutes_to").decimal(format(minutes, row.minutes_to));
    w.key("minutes_from").decimal(format(minutes, row.minutes_from));
    w.key("cps_average").decimal(format("%.1f", row.cps_average));
}

// The ISO dates of the first and the last day of `row`, or null without them.
void days(json_writer& w, const summary_row& row) {
    w.key("first_date");
    if (row.has_days()) {
        w.string(iso_date_of_day(row.first_day));
    } else {
        w.null();
    }
    w.key("last_date");
    if (row.has_days()) {
        w.string(iso_date_of_day(row.last_day));
    } else {
        w.null();
    }
}

void row_object(json_writer& w, const summary& s, const summary_row& row) {
    const bool nodes = s.by == grouping::node;
    // The others row of --top is the one row with no key.
    w.begin_object().key(grouping_name(s.by));
    if (row.others) {
        w.null();
    } else {
        w.string(row_label(s.by, row));
    }
    if (nodes) {
        w.key("network");
        if (row.others) {
            w.null();
        } else {
            w.string(row.network);
        }
    }
    figures(w, row, s.rounded);
    if (nodes) {
        days(w, row);
    } else {
        w.key("nodes").number(row.nodes);
    }
    w.end_object();
}

} // namespace

void write_summary_json(std::FILE* out, const summary& s, std::span<const std::string> files,
                        const selection& selected) {
    std::string text;
    json_writer w(text);
    w.begin_object().key("format").string(summary_json_format);
    archive_members(w, files);
    w.key("by").string(grouping_name(s.by));
    w.key("rounded").boolean(s.rounded);
    w.line_break().key("selection");
    selection_object(w, selected);
    w.line_break().key("rows").begin_array();
    for (const summary_row& row : s.rows) {
        w.line_break();
        row_object(w, s, row);
        if (text.size() >= std::size_t{1} << 16) {
            flush_text(out, text);
        }
    }
    w.line_break().end_array();
    w.line_break().key("totals").begin_object();
    figures(w, s.totals, s.rounded);
    w.key("nodes").number(s.totals.nodes);
    days(w, s.totals);
    w.end_object().end_object();
    text += '\n';
    flush_text(out, text);
}

namespace {

// The object of a call without its newline, at `at` (which has block_writer::line_room bytes);
// gives its end.
char* put_json_call(char* at, const call& c, bool rounded, shown_names& names) {
    char stamp[19]; // yyyy-mm-dd hh:mm:ss
    put_date_and_time(stamp, c.date, c.seconds, ' ');
    // Every line names its format: a JSON Lines reader takes each line as a record, so a line of
    // its own for the format would be read as a call.
    at = put_text(at, "{\"format\":\"");
    at = put_text(at, call_json_format);
    at = put_text(at, "\",\"date\":\"");
    at = put_text(at, std::string_view(stamp, 10));
    at = put_text(at, "\",\"time\":\"");
    at = put_text(at, std::string_view(stamp + 11, 8));
    at = put_text(at, c.to_call ? "\",\"direction\":\"To\",\"node\":"
                                : "\",\"direction\":\"From\",\"node\":");
    at = put_json_string(at, c.node_number >= 0 ? c.node_text() : names.of(c.node_text()).text);
    at = put_text(at, ",\"network\":");
    at = put_json_string(at, names.of_network(c).text);
    at = put_text(at, ",\"k_sent\":");
    at = put_json_number(at, c.k_sent);
    at = put_text(at, ",\"k_received\":");
    at = put_json_number(at, c.k_received);
    at = put_text(at, ",\"cps\":");
    at = put_json_number(at, c.cps);
    at = put_text(at, ",\"minutes\":");
    if (rounded || !std::isfinite(c.minutes)) {
        at = put_json_number(at, rounded ? c.rounded_minutes : c.minutes);
    } else {
        at = put_minutes_number(at, c.minutes, c.minutes_tenths);
    }
    *at++ = '}';
    return at;
}

static_assert(block_writer::line_room > 4 * json_number_room +
                                            json_string_room(std::size_t{3} * 15) +
                                            json_string_room(std::size_t{3} * 5) + 200,
              "a whole line fits");

} // namespace

void write_json_call(block_writer& out, const call& c, bool rounded, shown_names& names) {
    out.end_line(put_json_call(out.room(), c, rounded, names));
}

} // namespace nethist
