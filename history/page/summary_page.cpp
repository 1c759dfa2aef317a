// Implementation details: the table's cells are those of the text table (summary_table_cells),
// made row by row as the page is written; the charts take the same texts for their bars' titles
// and the rows' figures for their heights, found by the names of their columns.
#include "page/summary_page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "output/shown_text.h"
#include "output/summary_table.h"
#include "page/html_page.h"
#include "summary/row_order.h"

namespace nethist {
namespace {

chart_spec empty_chart(std::string css_class, std::string label, std::string unit, int height,
                       const char* lower, const char* upper) {
    chart_spec chart;
    chart.css_class = std::move(css_class);
    chart.label = std::move(label);
    chart.unit = std::move(unit);
    chart.height = height;
    chart.lower = {lower, lower, {}};
    chart.upper = {upper, upper, {}};
    return chart;
}

// The charts of the page, before their figures are added.
std::vector<chart_spec> empty_charts(const std::string& group_noun) {
    return {
        empty_chart("kilobytes", "Kilobytes sent and received per " + group_noun, "K", 300, "sent",
                    "received"),
        empty_chart("calls", "Calls to and from per " + group_noun, "calls", 200, "to", "from")};
}

// The group's name as the table's first cells show it: "1994-03", "Corvanet", "00417 Corvanet".
std::string label_of(const summary_cells& cells, const std::vector<std::string>& line) {
    std::string label = line[cells.at(summary_column::group)];
    const std::size_t network = cells.at(summary_column::network);
    if (network < line.size() && !line[network].empty()) {
        label += " " + line[network];
    }
    return label;
}

// The row's figures in both charts, with the table's texts of them.
void add_group(std::vector<chart_spec>& charts, const summary_cells& cells, const summary& s,
               const summary_row& row) {
    const std::vector<std::string> line = summary_row_cells(s, row);
    const std::string label = label_of(cells, line);
    chart_spec& kilobytes = charts[0];
    chart_spec& calls = charts[1];
    kilobytes.groups.push_back(label);
    kilobytes.lower.values.push_back({row.k_sent, line[cells.at(summary_column::k_sent)]});
    kilobytes.upper.values.push_back({row.k_received, line[cells.at(summary_column::k_received)]});
    calls.groups.push_back(label);
    calls.lower.values.push_back(
        {static_cast<double>(row.calls_to), line[cells.at(summary_column::calls_to)]});
    calls.upper.values.push_back(
        {static_cast<double>(row.calls_from), line[cells.at(summary_column::calls_from)]});
}

// The `count` rows of most kilobytes, in the table's order (the one ranking of rows: of equal
// ones the first, a figure that is not a number the least); never the row of others that the
// summary may end in.
std::vector<std::size_t> largest_rows(const summary& s, std::size_t count) {
    std::vector<std::size_t> kept = top_row_places(s, count, row_order::kilobytes);
    std::sort(kept.begin(), kept.end());
    return kept;
}

// "Charted: the 24 nodes of most kilobytes sent and received, and the other 276 together as
// "others"; the table lists every one." The summary's own row of others holds many groups: with
// it the rest is not counted.
std::string folded_note(const summary& s, std::size_t kept) {
    const bool summary_others = !s.rows.empty() && s.rows.back().others;
    const std::string rest =
        summary_others ? "the rest" : "the other " + std::to_string(s.rows.size() - kept);
    return "Charted: the " + std::to_string(kept) + " " + std::string(grouping_name(s.by)) +
           "s of most kilobytes sent and received, and " + rest + " together as \"" +
           std::string(others_label) + "\"; the table lists every one.";
}

// The largest rows, and the rest as one group of others.
std::vector<chart_spec> folded_charts(const summary& s, const summary_cells& cells) {
    std::vector<chart_spec> charts = empty_charts(std::string(grouping_name(s.by)));
    const std::vector<std::size_t> kept = largest_rows(s, chart_group_limit - 1);
    summary_row others;
    others.others = true;
    std::size_t next = 0;
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const summary_row& row = s.rows[i];
        if (next < kept.size() && kept[next] == i) {
            add_group(charts, cells, s, row);
            ++next;
            continue;
        }
        add_to_row(others, row);
    }
    add_group(charts, cells, s, others);
    const std::string note = folded_note(s, kept.size());
    for (chart_spec& chart : charts) {
        chart.note = note;
        chart.rest_last = true;
    }
    return charts;
}

// The kilobytes and the calls of every row.
std::vector<chart_spec> summary_charts(const summary& s, const summary_cells& cells) {
    if (!is_time_grouping(s.by) && s.rows.size() > chart_group_limit) {
        return folded_charts(s, cells);
    }
    std::vector<chart_spec> charts = empty_charts(std::string(grouping_name(s.by)));
    for (const summary_row& row : s.rows) {
        add_group(charts, cells, s, row);
    }
    if (is_time_grouping(s.by) && s.rows.size() > bar_limit) {
        for (chart_spec& chart : charts) {
            chart.shape = chart_shape::areas;
        }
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
    content.title = "Network traffic history of " + shown_argument(file_name) + " by " +
                    std::string(grouping_name(s.by));
    content.notes = {period_text(s.totals), selection_text(selected),
                     s.rounded ? "Times rounded to next minute" : "Times are actual connect time"};
    content.charts = summary_charts(s, cells);
    content.table_heading = "Summary";
    content.table = summary_page_table(s, cells);
    write_html_page(out, content);
}

files::write_outcome write_summary_page_file(const std::string& path, const summary& s,
                                             std::string_view file_name,
                                             const selection& selected) {
    return write_file_whole(platform::path_of(path), platform::file_content::text,
                            [&](std::FILE* out) {
                                write_summary_page(out, s, file_name, selected);
                                return true;
                            });
}

} // namespace nethist
