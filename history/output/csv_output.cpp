// The CSV rows of the calls and of a summary.
#include "output/csv_output.h"

#include <array>
#include <cstdint>
#include <string>

#include "output/call_output.h"
#include "output/csv_field.h"
#include "output/output_text.h"

namespace nethist {

void write_csv_call_heading(std::FILE* out) {
    write_line(out, "date,time,direction,node,network,k_sent,k_received,cps,minutes");
}

namespace {

// The line of a call without its newline, at `at` (which has block_writer::line_room bytes);
// gives its end.
char* put_csv_call(char* at, const call& c, bool rounded, shown_names& names) {
    // The comma passed here goes between the date and the time, which makes them two columns.
    at = put_date_and_time(at, c.date, c.seconds, ',');
    at = put_text(at, c.to_call ? ",To," : ",From,");
    // A node number of digits needs no quoting. Other bytes go through their shown text, which may
    // hold a comma or a quote, so that form is quoted where needed.
    if (c.node_number >= 0) {
        at = put_text(at, c.node_text());
    } else {
        at = put_csv_field(at, names.of(c.node_text()).text);
    }
    *at++ = ',';
    // This form of the name is already quoted where it has to be; quoting it again would double
    // its quotes.
    at = put_text(at, names.of_network(c).csv_field);
    *at++ = ',';
    at = put_number(at, c.k_sent);
    *at++ = ',';
    at = put_number(at, c.k_received);
    *at++ = ',';
    at = put_number(at, c.cps);
    *at++ = ',';
    return rounded ? put_number(at, c.rounded_minutes)
                   : put_minutes_number(at, c.minutes, c.minutes_tenths);
}

// A shown name of 15 characters, quoted, takes at most 62 bytes.
static_assert(block_writer::line_room > 4 * number_room + 200, "a whole line fits");

} // namespace

// The line is built directly in the writer's room, and end_line is given where it stops, so a
// column added above must still fit the line_room asserted there.
void write_csv_call(block_writer& out, const call& c, bool rounded, shown_names& names) {
    out.end_line(put_csv_call(out.room(), c, rounded, names));
}

void write_summary_csv(std::FILE* out, const summary& s, bool top) {
    const bool nodes = s.by == grouping::node;
    // The heading and the rows below test the same `nodes` and `top`, and must stay in step. By
    // node with `top` there are 2 + 8 + 2 + 1 = 13 columns; by month without it, 1 + 8 + 1 = 10.
    std::string heading = nodes ? "node,network" : std::string(grouping_name(s.by));
    heading += ",calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,cps_average";
    heading += nodes ? ",first_date,last_date" : ",nodes";
    heading += top ? ",others" : "";
    write_line(out, heading);
    const char* minutes = s.rounded ? "%.0f,%.0f," : "%.1f,%.1f,";
    // A summary without rows leaves the heading alone.
    for (const summary_row& row : s.rows) {
        std::string line = csv_field(row_label(s.by, row)) + ",";
        if (nodes) {
            line += csv_field(row.network) + ",";
        }
        // Up to the minutes each piece ends in its own comma; cps_average ends without one, so the
        // columns after it, which depend on the grouping and on `top`, each bring a comma in front
        // and no row ends in one.
        line += format("%llu,%llu,%llu,", static_cast<unsigned long long>(row.calls_to),
                       static_cast<unsigned long long>(row.calls_from),
                       static_cast<unsigned long long>(row.calls()));
        line += format("%.0f,%.0f,", row.k_sent, row.k_received);
        line += format(minutes, row.minutes_to, row.minutes_from);
        line += format("%.1f", row.cps_average);
        if (nodes) {
            line += ',' + iso_date_of_day(row.first_day);
            line += ',' + iso_date_of_day(row.last_day);
        } else {
            line += format(",%llu", static_cast<unsigned long long>(row.nodes));
        }
        if (top) {
            line += row.others ? ",1" : ",0";
        }
        write_line(out, line);
    }
}

} // namespace nethist
