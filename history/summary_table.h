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
#include <string_view>

#include "selection.h"
#include "summary.h"

namespace nethist {

void write_summary_table(std::FILE* out, const summary& s, std::string_view file_name,
                         const selection& selected);

} // namespace nethist
