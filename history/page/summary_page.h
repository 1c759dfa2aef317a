// The summary as the HTML page: the figures of the text table, cell for cell, and charts of the
// kilobytes and the calls of each group drawn from the same rows.
//
// The charts stay readable however many groups there are. A network or node summary of more
// than chart_group_limit rows charts the chart_group_limit - 1 rows of most kilobytes (sent and
// received together, ranked as the table's top rows are: of rows with the same kilobytes the one
// first in the table, a figure that is not a number the least), in the table's order, then the
// rest as one group "others", and says so under each chart; the table keeps every row. The
// others do not set the charts' scale (their bar may be cut at the top), and a summary's own row
// of others (of its top rows) always joins them. A time summary keeps every group in time order,
// and one of more than bar_limit groups (more than about three months of days) is drawn as areas
// instead of bars.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "archive/selection.h"
#include "output/output_file.h"
#include "summary/summary.h"

namespace nethist {

constexpr std::size_t chart_group_limit = 25;
constexpr std::size_t bar_limit = 92;

// Writes the page of the summary of `file_name` under `selected` to `out`.
void write_summary_page(std::FILE* out, const summary& s, std::string_view file_name,
                        const selection& selected);

// Writes the page to `path` whole or not at all (as a text file: CR LF on Windows).
files::write_outcome write_summary_page_file(const std::string& path, const summary& s,
                                             std::string_view file_name, const selection& selected);

} // namespace nethist
