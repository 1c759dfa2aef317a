// Writes the summary as the text table (with bars when asked) and gives its cells to the page.
#include "output/summary_table.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "output/output_text.h"
#include "output/shown_text.h"
#include "text/text_width.h"
#include "version.h"

namespace nethist {

namespace {

constexpr std::size_t group_width = 14;      // time and network tables
constexpr std::size_t node_label_width = 20; // node number, a space, the network name
constexpr std::size_t time_table_width = 79; // and the width of every table with bars

std::string_view heading_of(grouping by) {
    switch (by) {
    case grouping::year:
        return "Year";
    case grouping::month:
        return "Month";
    case grouping::week:
        return "Week";
    case grouping::day:
        return "Day";
    case grouping::hour:
        return "Hour";
    case grouping::weekday:
        return "Weekday";
    case grouping::network:
        return "Network";
    case grouping::node:
        break;
    }
    return "Node  Network";
}

// Places `text` in the middle of columns [first, first + width) of `line`.
void centre(std::string& line, std::size_t first, std::size_t width, std::string_view text) {
    const std::size_t at = first + (width - text.size()) / 2;
    if (line.size() < at + text.size()) {
        line.resize(at + text.size(), ' ');
    }
    line.replace(at, text.size(), text);
}

// The figures after the group, one column each: the same cells make the text table's lines and
// the HTML page's table, so that both show the same figures.
struct figure_column {
    summary_column key;
    const char* heading;
    std::size_t width; // right-aligned, after one space; a wider cell pushes the rest right
    std::string (*cell)(const summary_row& row, bool rounded);
};

std::string calls_text(std::uint64_t calls) {
    return format("%llu", static_cast<unsigned long long>(calls));
}

std::string minutes_text(double minutes, bool rounded) {
    return format(rounded ? "%.0f" : "%.1f", minutes);
}

constexpr figure_column k_sent_column = {
    summary_column::k_sent, "K-Sent", 8,
    [](const summary_row& r, bool) { return format("%.0f", r.k_sent); }};
constexpr figure_column k_received_column = {
    summary_column::k_received, "K-Recd", 8,
    [](const summary_row& r, bool) { return format("%.0f", r.k_received); }};
constexpr figure_column calls_to_column = {
    summary_column::calls_to, "To", 4,
    [](const summary_row& r, bool) { return calls_text(r.calls_to); }};
constexpr figure_column calls_from_column = {
    summary_column::calls_from, "From", 4,
    [](const summary_row& r, bool) { return calls_text(r.calls_from); }};
constexpr figure_column calls_column = {
    summary_column::calls, "Total", 6,
    [](const summary_row& r, bool) { return calls_text(r.calls()); }};

constexpr figure_column figure_columns[] = {
    k_sent_column,
    k_received_column,
    {summary_column::cps_average, "Av.cps", 6,
     [](const summary_row& r, bool) { return format("%.1f", r.cps_average); }},
    {summary_column::minutes_to, "To", 7,
     [](const summary_row& r, bool rounded) { return minutes_text(r.minutes_to, rounded); }},
    {summary_column::minutes_from, "From", 7,
     [](const summary_row& r, bool rounded) { return minutes_text(r.minutes_from, rounded); }},
    calls_to_column,
    calls_from_column,
    calls_column,
};
constexpr figure_column nodes_column = {
    summary_column::nodes, "Nodes", 6,
    [](const summary_row& r, bool) { return calls_text(r.nodes); }};
constexpr figure_column date_columns[] = {
    {summary_column::first_date, "First", 10,
     [](const summary_row& r, bool) { return r.has_days() ? iso_date_of_day(r.first_day) : ""; }},
    {summary_column::last_date, "Last", 10,
     [](const summary_row& r, bool) { return r.has_days() ? iso_date_of_day(r.last_day) : ""; }},
};

// With bars the table keeps the kilobytes and the calls, and the bar takes the room of the
// rest, so that it stays within the 79 columns of the time table.
constexpr figure_column bar_table_columns[] = {k_sent_column, k_received_column, calls_to_column,
                                               calls_from_column, calls_column};

std::vector<figure_column> columns_of(grouping by) {
    std::vector<figure_column> columns(std::begin(figure_columns), std::end(figure_columns));
    if (by == grouping::node) {
        columns.insert(columns.end(), std::begin(date_columns), std::end(date_columns));
    } else {
        columns.push_back(nodes_column);
    }
    return columns;
}

std::string numbers(std::span<const figure_column> columns, const summary_row& row, bool rounded) {
    std::string text;
    for (const figure_column& column : columns) {
        text += " " + padded_left(column.cell(row, rounded), column.width);
    }
    return text;
}

// The text that names a row: its group, network or node number, or others_label.
std::string name_of(const summary& s, const summary_row& row) {
    return row.others ? std::string(others_label) : row_label(s.by, row);
}

// The group's cells, names cut to their columns at a character: `label` names the row, and in
// node tables `network` follows it.
std::string label_of(const summary& s, std::string_view label, std::string_view network) {
    if (s.by == grouping::node) {
        const std::string text = padded(label, 5) + " ";
        return padded(text + std::string(cut_to_width(network, 14)), node_label_width);
    }
    return fitted(label, group_width);
}

// The cells of a row with the label `label`.
std::vector<std::string> cells_of(const summary& s, std::string label, const summary_row& row) {
    std::vector<std::string> line{std::move(label)};
    if (s.by == grouping::node) {
        line.push_back(row.network);
    }
    for (const figure_column& column : columns_of(s.by)) {
        line.push_back(column.cell(row, s.rounded));
    }
    return line;
}

} // namespace

std::string selection_text(const selection& s) {
    std::string text = "Network: ";
    if (s.network_prefix.empty()) {
        text += "ALL";
    } else {
        text += shown_argument(s.network_prefix);
        text += '*';
    }
    text += " Node: ";
    text += s.node_number ? format("%05d", static_cast<int>(*s.node_number)) : "ALL";
    text += " Calls: ";
    text += s.direction == direction_choice::any  ? "ALL"
            : s.direction == direction_choice::to ? "To"
                                                  : "From";
    // The days chosen, as dates whatever form they were given in.
    if (s.first_day && s.last_day) {
        text += " Dates: " + iso_date_of_day(*s.first_day) + " to " + iso_date_of_day(*s.last_day);
    } else if (s.first_day) {
        text += " Dates: from " + iso_date_of_day(*s.first_day);
    } else if (s.last_day) {
        text += " Dates: to " + iso_date_of_day(*s.last_day);
    }
    return text;
}

std::string period_text(const summary_row& totals) {
    if (!totals.has_days()) {
        return "From: none To: none For: 0 days";
    }
    const int days = totals.last_day - totals.first_day + 1;
    return "From: " + iso_date_of_day(totals.first_day) +
           " To: " + iso_date_of_day(totals.last_day) +
           format(" For: %d day%s", days, days == 1 ? "" : "s");
}

namespace {

// The text table's shape: its columns, its width, and each row's line of figures without its
// bar, from which the room left for the bars follows.
struct table_layout {
    std::size_t label_width = 0;
    std::vector<figure_column> columns;
    std::size_t width = 0;
    std::vector<std::string> lines;
    std::size_t bar_first = 0; // the column where the bars begin
    int bar_width = 0;
};

table_layout layout_of(const summary& s, bool bars) {
    table_layout layout;
    layout.label_width = s.by == grouping::node ? node_label_width : group_width;
    layout.columns = bars ? std::vector<figure_column>(std::begin(bar_table_columns),
                                                       std::end(bar_table_columns))
                          : columns_of(s.by);
    layout.width = layout.label_width;
    for (const figure_column& column : layout.columns) {
        layout.width += 1 + column.width;
    }
    // The rows' lines without their bars: a figure too wide for its column pushes the bars
    // of every row to the right, and they get narrower, so that the table keeps its width.
    layout.lines.reserve(s.rows.size());
    layout.bar_first = layout.width + 1;
    for (const summary_row& row : s.rows) {
        layout.lines.push_back(label_of(s, name_of(s, row), row.network) +
                               numbers(layout.columns, row, s.rounded));
        layout.bar_first = std::max(layout.bar_first, text_width(layout.lines.back()) + 1);
    }
    // The bar fills the table to the width of the time table.
    layout.bar_width = layout.bar_first < time_table_width
                           ? static_cast<int>(time_table_width - layout.bar_first)
                           : 0;
    if (bars) {
        layout.width = time_table_width;
    }
    return layout;
}

// The title, the period and selection line, the mode rule and the two lines of headings.
void write_table_head(std::FILE* out, const summary& s, const table_layout& layout,
                      std::string_view file_name, const selection& selected, bool bars) {
    const std::string_view mode =
        s.rounded ? "Times rounded to next minute" : "Times are actual connect time";
    std::string title = "    ** NETWORK TRAFFIC HISTORY ** Vantorel v" VANTOREL_VERSION " ** ";
    title += shown_argument(file_name);
    write_line(out, title);
    write_line(out, period_text(s.totals) + " " + selection_text(selected));
    write_line(out, std::string(layout.width - mode.size() - 2, '=') + std::string(mode) + "==");

    const std::size_t label_width = layout.label_width;
    std::string groups;
    if (bars) {
        centre(groups, label_width + 1, 17, "*Data Transfer*");
        centre(groups, label_width + 19, 17, "*Calls*");
    } else {
        centre(groups, label_width + 1, 23, "*Data Transfer*");
        centre(groups, label_width + 25, 15, "*Minutes*");
        centre(groups, label_width + 41, 17, "*Calls*");
    }
    write_line(out, groups);
    std::string headings = padded(heading_of(s.by), label_width);
    for (const figure_column& column : layout.columns) {
        headings += " " + padded_left(column.heading, column.width);
    }
    if (bars) {
        headings = padded(headings, layout.bar_first);
        headings += "K sent and received";
    }
    write_line(out, headings);
}

// The rows, each with its bar when there are bars, scaled to the largest row.
void write_table_rows(std::FILE* out, const summary& s, table_layout& layout,
                      std::optional<bar_charset> bars) {
    double largest = 0;
    for (const summary_row& row : s.rows) {
        largest = std::max(largest, std::max(row.k_sent, 0.0) + std::max(row.k_received, 0.0));
    }
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const summary_row& row = s.rows[i];
        std::string& line = layout.lines[i];
        if (bars) {
            const std::string bar =
                draw_bar(row.k_sent, row.k_received, largest, layout.bar_width, *bars);
            if (!bar.empty()) {
                line = padded(line, layout.bar_first);
                line += bar;
            }
        }
        write_line(out, line);
    }
}

} // namespace

void write_summary_table(std::FILE* out, const summary& s, std::string_view file_name,
                         const selection& selected, std::optional<bar_charset> bars) {
    table_layout layout = layout_of(s, bars.has_value());
    const std::string rule(layout.width, '=');
    write_table_head(out, s, layout, file_name, selected, bars.has_value());
    write_line(out, rule);
    write_table_rows(out, s, layout, bars);
    write_line(out, rule);
    write_line(out, label_of(s, totals_label, "") + numbers(layout.columns, s.totals, s.rounded));
    write_line(out, rule);
    if (bars) {
        std::string legend = bar_legend(*bars);
        legend.pop_back();
        write_line(out, legend);
    }
}

std::size_t summary_cells::at(summary_column column) const {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), column) -
                                    columns.begin());
}

summary_cells summary_table_cells(const summary& s) {
    const bool nodes = s.by == grouping::node;
    summary_cells cells;
    cells.columns.push_back(summary_column::group);
    cells.headings.emplace_back(heading_of(s.by).substr(0, nodes ? 4 : 14));
    if (nodes) {
        cells.columns.push_back(summary_column::network);
        cells.headings.emplace_back("Network");
    }
    const std::vector<figure_column> columns = columns_of(s.by);
    for (const figure_column& column : columns) {
        cells.columns.push_back(column.key);
        cells.headings.emplace_back(column.heading);
    }
    cells.totals = cells_of(s, std::string(totals_label), s.totals);
    if (nodes) {
        cells.totals[1].clear();
    }
    cells.heading_groups = {{"", nodes ? 2 : 1},
                            {"Data Transfer", 3},
                            {"Minutes", 2},
                            {"Calls", 3},
                            {"", columns.size() - std::size(figure_columns)}};
    return cells;
}

std::vector<std::string> summary_row_cells(const summary& s, const summary_row& row) {
    return cells_of(s, name_of(s, row), row);
}

} // namespace nethist
