// The HTML page's table takes its cells from the text table's columns: the same figures, cell for
// cell, whatever the grouping, the rounding or the width of a figure.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "output/summary_table.h"
#include "scratch.h"

namespace nethist {
namespace {

std::string table_text(const summary& s, std::optional<bar_charset> bars = std::nullopt) {
    return test_support::captured(
        [&](std::FILE* file) { write_summary_table(file, s, "netlog.vtb", {}, bars); });
}

// Splits at runs of blanks, so the padding that lines up the text table drops out and only the
// figures are compared.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

// Flattens cells to the form words() gives for a line of the table: an empty cell leaves nothing,
// since a blank column can't be seen after splitting, and a cell of two words gives two entries.
std::vector<std::string> non_empty(const std::vector<std::string>& cells) {
    std::vector<std::string> result;
    for (const std::string& cell : cells) {
        for (const std::string& word : words(cell)) {
            result.push_back(word);
        }
    }
    return result;
}

TEST(SummaryCells, SameFiguresAsTheTextTable) {
    summary_row small;
    small.name = "00417";
    small.network = "Corvanet";
    small.calls_to = 1;
    small.k_sent = 304;
    small.k_received = 0;
    small.minutes_to = 5.8;
    small.cps_average = 2400;
    small.nodes = 1;
    small.first_day = small.last_day = day_number({1994, 3, 14});
    summary_row wide = small; // figures wider than their columns push the line to the right
    wide.name = "00961";
    wide.network = "Tidewire";
    // The copy keeps calls_to at 1, so the calls column has to show 123456789 + 1 = 123456790.
    wide.calls_from = 123456789;
    wide.k_sent = 1234567890123.0;
    // This half and the quarter below are exact in binary, so both are ties: 99999.5 is expected
    // as 100000, and 12345678.25 with one decimal as 12345678.2, the even digit.
    wide.k_received = 99999.5;
    wide.minutes_from = 12345678.25;
    wide.nodes = 1234567;
    for (const grouping by : {grouping::month, grouping::network, grouping::node}) {
        for (const bool rounded : {false, true}) {
            summary s;
            s.by = by;
            s.rounded = rounded;
            s.rows = {small, wide};
            if (by != grouping::node) {
                // A month's group is year * 12 plus the month counted from zero, so + 2 is March
                // 1994 and + 3 is April, expected below as 1994-04.
                s.rows[0].group = 1994 * 12 + 2;
                s.rows[1].group = 1994 * 12 + 3;
            }
            if (by == grouping::network) {
                // Names that look like months let one test of a line's first characters and one
                // expected group cell serve both groupings.
                s.rows[0].name = "1994-03"; // networks of those names
                s.rows[1].name = "1994-04";
            }
            s.totals = wide;
            const summary_cells cells = summary_table_cells(s);
            std::istringstream lines(table_text(s));
            std::vector<std::vector<std::string>> table_rows;
            for (std::string line; std::getline(lines, line);) {
                // Rows are told from the other lines by how they begin: 1994 for months and
                // networks, 0 for the nodes 00417 and 00961, Grand for the totals. A row added
                // with another beginning would not be collected.
                if (line.rfind("1994", 0) == 0 || line.rfind("0", 0) == 0 ||
                    line.rfind("Grand", 0) == 0) {
                    table_rows.push_back(words(line));
                }
            }
            ASSERT_EQ(table_rows.size(), 3U);
            const std::vector<std::string> wide_cells = summary_row_cells(s, s.rows[1]);
            EXPECT_EQ(table_rows[0], non_empty(summary_row_cells(s, s.rows[0])));
            EXPECT_EQ(table_rows[1], non_empty(wide_cells));
            EXPECT_EQ(table_rows[2], non_empty(cells.totals));
            // Headings, columns and cells run in parallel, which lets a position found in the
            // columns serve as an index into a row's cells.
            ASSERT_EQ(cells.headings.size(), wide_cells.size());
            ASSERT_EQ(cells.columns.size(), wide_cells.size());
            // Every column found by its name, and only the ones the grouping has.
            const struct {
                summary_column column;
                std::string node_cell, other_cell; // empty: no such column
            } named[] = {
                {summary_column::group, "00961", "1994-04"},
                {summary_column::network, "Tidewire", ""},
                {summary_column::k_sent, "1234567890123", "1234567890123"},
                {summary_column::k_received, "100000", "100000"},
                {summary_column::minutes_from, rounded ? "12345678" : "12345678.2",
                 rounded ? "12345678" : "12345678.2"},
                {summary_column::calls_from, "123456789", "123456789"},
                {summary_column::calls, "123456790", "123456790"},
                {summary_column::nodes, "", "1234567"},
                {summary_column::last_date, "1994-03-14", ""},
            };
            for (const auto& n : named) {
                const std::string& expected = by == grouping::node ? n.node_cell : n.other_cell;
                // at() is expected to answer with the number of columns when the grouping lacks
                // the one asked for, so that value has to be ruled out before wide_cells is
                // indexed.
                const std::size_t at = cells.at(n.column);
                if (expected.empty()) {
                    EXPECT_EQ(at, cells.columns.size());
                } else {
                    ASSERT_LT(at, wide_cells.size());
                    EXPECT_EQ(wide_cells[at], expected) << static_cast<int>(n.column);
                }
            }
        }
    }
}

// A figure wider than its column pushes the bars of all rows to the right, and they get narrower:
// the table keeps its 79 columns and the bars begin in one column.
TEST(SummaryBars, WideFiguresNarrowTheBars) {
    summary s;
    s.by = grouping::month;
    summary_row row;
    row.group = 1994 * 12 + 2;
    row.k_sent = 123456789012.0; // 12 digits in a column of 8
    row.k_received = 0;
    summary_row other = row;
    other.group = 1994 * 12 + 3;
    // Exactly half of the first row's 123456789012, so its bar should be half as long.
    other.k_sent = 61728394506.0;
    s.rows = {row, other};
    s.totals = row;
    std::istringstream lines(table_text(s, bar_charset::ascii));
    std::vector<std::string> bar_lines;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 79U) << line;
        if (line.rfind("1994", 0) == 0 || line.rfind("Month", 0) == 0) {
            bar_lines.push_back(line);
        }
    }
    ASSERT_EQ(bar_lines.size(), 3U);
    // The heading comes first, then the two months. Bars start at column 54, counted from zero,
    // and 79 - 54 leaves 25 characters for the largest figure; half of that is 12.5, expected as
    // 13.
    EXPECT_EQ(bar_lines[0].substr(54), "K sent and received");
    EXPECT_EQ(bar_lines[1].substr(54), std::string(25, '#'));
    EXPECT_EQ(bar_lines[2].substr(54), std::string(13, '#'));
    EXPECT_EQ(bar_lines[1][53], ' ');
}

} // namespace
} // namespace nethist
