// The rows of a summary: a group's totals joined, turned into a row, and the row's label.
#include "summary/summary.h"

namespace nethist {

// Reads group for time groupings and name for the others; row_of fills neither, so the row's maker
// must have set the one read here.
std::string row_label(grouping by, const summary_row& row) {
    return is_time_grouping(by) ? group_label(by, row.group) : row.name;
}

// Totals of no calls change nothing here: their sums are 0 and their days still INT_MAX and
// INT_MIN, which min and max pass over.
void call_totals::add(const call_totals& t) {
    k_sent += t.k_sent;
    k_received += t.k_received;
    cps_sum += t.cps_sum;
    tenths_to += t.tenths_to;
    tenths_from += t.tenths_from;
    cps_calls += t.cps_calls;
    calls_to += t.calls_to;
    calls_from += t.calls_from;
    first_day = std::min(first_day, t.first_day);
    last_day = std::max(last_day, t.last_day);
}

void add_to_row(summary_row& into, const summary_row& row) {
    into.calls_to += row.calls_to;
    into.calls_from += row.calls_from;
    into.k_sent += row.k_sent;
    into.k_received += row.k_received;
    into.minutes_to += row.minutes_to;
    into.minutes_from += row.minutes_from;
    into.cps_sum += row.cps_sum;
    into.rated_calls += row.rated_calls;
    // Made from the joined sums, since averages don't add up: 3000 over 2 calls and 9000 over 1
    // give 12000 / 3 = 4000, not the 5250 midway between 1500 and 9000. With no rated call the
    // divisor 1 gives 0.
    into.cps_average =
        into.cps_sum / static_cast<double>(into.rated_calls > 0 ? into.rated_calls : 1);
    into.nodes += row.nodes;
    into.first_day = std::min(into.first_day, row.first_day);
    into.last_day = std::max(into.last_day, row.last_day);
}

summary_row row_of(const call_totals& t, std::uint64_t nodes) {
    summary_row row;
    row.calls_to = t.calls_to;
    row.calls_from = t.calls_from;
    row.k_sent = t.k_sent;
    row.k_received = t.k_received;
    // Divided once, after all the adding, so that sums of whole tenths stay exact until here: 25
    // tenths become 2.5 minutes.
    row.minutes_to = t.tenths_to / 10;
    row.minutes_from = t.tenths_from / 10;
    row.cps_average = t.cps_sum / static_cast<double>(t.cps_calls > 0 ? t.cps_calls : 1);
    row.cps_sum = t.cps_sum;
    row.rated_calls = t.cps_calls;
    row.nodes = nodes;
    row.first_day = t.first_day;
    row.last_day = t.last_day;
    return row;
}

} // namespace nethist
