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

// "From: 1994-03-14 To: 1994-03-16 For: 3 days", from the totals' first and last dates.
std::string period_text(const summary_row& totals);
// "Network: ALL Node: ALL Calls: ALL", or what was selected.
std::string selection_text(const selection& selected);

// The cells of the table without bars as its lines show them, without their padding: for
// writers that show the same figures (the HTML page). Node tables give the node number and the
// network in two cells.
struct summary_cells {
    // The headings over several columns, as the text table's line above its headings, with
    // the number of columns each covers.
    std::vector<std::pair<std::string, std::size_t>> heading_groups;
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> totals;
    std::size_t first_figure = 1; // the cells before it name the group
    // Where the figures the charts draw are.
    std::size_t k_sent = 0;
    std::size_t k_received = 0;
    std::size_t calls_to = 0;
    std::size_t calls_from = 0;
};
summary_cells summary_table_cells(const summary& s);

} // namespace nethist
