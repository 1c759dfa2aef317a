// The summary as a table that reads like vantor's report: a title and a period line, the mode
// banner, the column headings between rule lines, one line per group, and the totals line.
//
// Time and network tables are 79 columns wide: the group in columns 0-13, K-Sent, K-Recd,
// Av.cps, minutes To and From, calls To, From and Total, and Nodes. The node table puts the
// node number and the network name in columns 0-19, leaves out Nodes and ends with the dates of
// the first and the last call: 100 columns. Numbers too wide for their field push the rest of
// the line to the right, as in the report.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/selection.h"
#include "output/bars.h"
#include "summary/summary.h"

namespace nethist {

// With bars the table shows the kilobytes and the calls of each group and, in the room of the
// other figures, a bar of its kilobytes sent and received (the largest row fills it), within
// 79 columns for every grouping; a legend line under the table says which character is which.
void write_summary_table(std::FILE* out, const summary& s, std::string_view file_name,
                         const selection& selected, std::optional<bar_charset> bars = std::nullopt);

// The label of the row of the groups after the top ones (--top); in its cells the network is empty.
inline constexpr std::string_view others_label = "others";

// "From: 1994-03-14 To: 1994-03-16 For: 3 days", from the totals' first and last days.
std::string period_text(const summary_row& totals);
// "Network: ALL Node: ALL Calls: ALL", or what was selected; then, when days were chosen,
// " Dates: 1994-03-01 to 1994-03-15" (or "from" or "to" one date).
std::string selection_text(const selection& selected);

// The columns of the table without bars, named for what their cells show.
enum class summary_column {
    group,   // the month, network, ..., or the node number
    network, // node tables: the node's network
    k_sent,
    k_received,
    cps_average,
    minutes_to,
    minutes_from,
    calls_to,
    calls_from,
    calls,
    nodes,      // time and network tables
    first_date, // node tables
    last_date,
};
constexpr bool is_figure(summary_column column) {
    return column != summary_column::group && column != summary_column::network;
}

// The cells of the table without bars as its lines show them, without their padding: for
// writers that show the same figures (the HTML page). Node tables give the node number and the
// network in two cells. The rows' cells come one row at a time from summary_row_cells, so that
// a writer can pass them on without holding them all.
struct summary_cells {
    // The headings over several columns, as the text table's line above its headings, with
    // the number of columns each covers.
    std::vector<std::pair<std::string, std::size_t>> heading_groups;
    std::vector<summary_column> columns;
    std::vector<std::string> headings; // one per column
    std::vector<std::string> totals;   // one per column

    // The place of `column` in a row's cells; columns.size() where the table has no such column.
    std::size_t at(summary_column column) const;
};
summary_cells summary_table_cells(const summary& s);
// The cells of one row of `s`, in the order of summary_cells::columns.
std::vector<std::string> summary_row_cells(const summary& s, const summary_row& row);

} // namespace nethist
