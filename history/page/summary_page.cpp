// Implementation details: the table's cells are those of the text table (summary_table_cells),
// made row by row as the page is written; the charts take the same texts for their bars' titles
// and the rows' figures for their heights, found by the names of their columns.
#include "page/summary_page.h"

#include <vector>

#include "output/summary_table.h"
#include "page/html_page.h"

namespace nethist {
namespace {

// The charts of the page, before their figures are added.
std::vector<chart_spec> empty_charts(const std::string& group_noun) {
    return {{"kilobytes",
             "Kilobytes sent and received per " + group_noun,
             "K",
             300,
             {},
             {"sent", "sent", {}},
             {"received", "received", {}}},
            {"calls",
             "Calls to and from per " + group_noun,
             "calls",
             200,
             {},
             {"to", "to", {}},
             {"from", "from", {}}}};
}

// The kilobytes and the calls of every row, with the table's texts of them.
std::vector<chart_spec> summary_charts(const summary& s, const summary_cells& cells) {
    std::vector<chart_spec> charts = empty_charts(std::string(grouping_name(s.by)));
    chart_spec& kilobytes = charts[0];
    chart_spec& calls = charts[1];
    for (const summary_row& row : s.rows) {
        const std::vector<std::string> line = summary_row_cells(s, row);
        const std::string label =
            s.by == grouping::node ? row.label + " " + row.network : row.label;
        kilobytes.groups.push_back(label);
        kilobytes.lower.values.push_back({row.k_sent, line[cells.at(summary_column::k_sent)]});
        kilobytes.upper.values.push_back(
            {row.k_received, line[cells.at(summary_column::k_received)]});
        calls.groups.push_back(label);
        calls.lower.values.push_back(
            {static_cast<double>(row.calls_to), line[cells.at(summary_column::calls_to)]});
        calls.upper.values.push_back(
            {static_cast<double>(row.calls_from), line[cells.at(summary_column::calls_from)]});
    }
    return charts;
}

page_table summary_page_table(const summary& s, const summary_cells& cells) {
    page_table table;
    for (const auto& [heading, span] : cells.heading_groups) {
        table.column_groups.push_back({heading, span});
    }
    for (std::size_t i = 0; i < cells.columns.size(); ++i) {
        table.columns.push_back({cells.headings[i], is_figure(cells.columns[i])});
    }
    table.row_count = s.rows.size();
    table.row = [&s](std::size_t i) { return summary_row_cells(s, s.rows[i]); };
    table.totals = cells.totals;
    return table;
}

} // namespace

void write_summary_page(std::FILE* out, const summary& s, std::string_view file_name,
                        const selection& selected) {
    const summary_cells cells = summary_table_cells(s);
    page_content content;
    content.title = "Network traffic history of " + std::string(file_name) + " by " +
                    std::string(grouping_name(s.by));
    content.notes = {period_text(s.totals), selection_text(selected),
                     s.rounded ? "Times rounded to next minute" : "Times are actual connect time"};
    content.charts = summary_charts(s, cells);
    content.table_heading = "Summary";
    content.table = summary_page_table(s, cells);
    write_html_page(out, content);
}

page_result write_page_file(const std::string& path, const summary& s, std::string_view file_name,
                            const selection& selected) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return page_result::not_created;
    }
    write_summary_page(file, s, file_name, selected);
    const bool written = std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return written && closed ? page_result::written : page_result::not_written;
}

} // namespace nethist
