#include "csv_output.h"

#include <string>

#include "call_output.h"
#include "output_text.h"

namespace nethist {

void write_csv_call_heading(std::FILE* out) {
    write_line(out, "date,time,direction,node,network,k_sent,k_received,cps,minutes");
}

void write_csv_call(std::FILE* out, const call& c, bool rounded) {
    line_builder line;
    line.add_date(c.date.year, c.date.month, c.date.day);
    line.add(',');
    line.add_time(c.seconds);
    line.add(c.to_call ? ",To," : ",From,");
    line.add_csv_field(c.node_text());
    line.add(',');
    line.add_csv_field(c.network());
    line.add(',');
    line.add_number(c.k_sent);
    line.add(',');
    line.add_number(c.k_received);
    line.add(',');
    line.add_number(c.cps);
    line.add(',');
    line.add_number(rounded ? c.rounded_minutes : c.minutes);
    line.write(out);
}

void write_summary_csv(std::FILE* out, const summary& s) {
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
