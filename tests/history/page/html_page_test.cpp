/*
 * Builds small page_content values by hand, has write_html_page render them, and checks the
 * resulting HTML as one string. Checks are substring searches on exact markup, line breaks
 * included, so a change to the writer's whitespace or attribute order fails them even where a
 * browser would show the same page. Table rows reach the writer through a callback and not as
 * stored data, which lets a test both supply the cells and record how they are requested.
 */
#include "page/html_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scratch.h"

namespace nethist {
namespace {

// The writer takes a stdio FILE*, so the captured helper supplies one and hands back what was
// written to it as a string.
std::string written(const page_content& content) {
    return test_support::captured([&](std::FILE* file) { write_html_page(file, content); });
}

// The lower values count up from 1 and the upper ones stay at 1: two groups give lower 1, 2 and
// upper 1, 1. The label is built from css_class, and the section searches below rely on that to
// expect the heading "Chart c0" for class "c0".
chart_spec chart_of(const std::string& css_class, const std::vector<std::string>& groups) {
    chart_spec chart;
    chart.css_class = css_class;
    chart.label = "Chart " + css_class;
    chart.unit = "K";
    chart.groups = groups;
    chart.lower = {"a", "a", {}};
    chart.upper = {"b", "b", {}};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        chart.lower.values.push_back({static_cast<double>(i + 1), ""});
        chart.upper.values.push_back({1, ""});
    }
    return chart;
}

TEST(HtmlPage, PageHoldsEverythingItselfAndEscapesTheArchiveText) {
    page_content content;
    content.title = "Traffic by network";
    content.notes = {"Period: 1994-03-14 to 1994-03-16", "Selection: network <b>&\""};
    content.charts = {chart_of("kilobytes", {"Corvanet", "<b>&\""})};
    content.table_heading = "Summary";
    content.table.columns = {{"Network", false}, {"K-Sent", true}};
    const std::vector<std::vector<std::string>> rows = {{"Corvanet", "3853"}, {"<b>&\"", "10"}};
    content.table.row_count = rows.size();
    // The callback holds rows by reference, so rows must live until written() returns. at() throws
    // on an index past row_count instead of reading beyond the end.
    content.table.row = [&](std::size_t i) { return rows.at(i); };
    content.table.totals = {"Total", "3863"};
    const std::string page = written(content);

    // rfind with position 0 can match only at the very start, so this means "begins with".
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"", 0), 0U);
    EXPECT_EQ(page.back(), '\n');
    // The raw "<b>" is in the list because the same markup was put in a note, a chart group and a
    // table cell; one unescaped copy anywhere fails here.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<b>"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    // The true flag of the K-Sent column shows up as class "n" on its cells, in the body and in
    // the totals row alike.
    EXPECT_NE(page.find("<tbody>\n<tr><td>Corvanet</td><td class=\"n\">3853</td></tr>\n"
                        "<tr><td>&lt;b&gt;&amp;&quot;</td><td class=\"n\">10</td></tr>\n</tbody>"),
              std::string::npos);
    EXPECT_NE(page.find("<p class=\"note\">Selection: network &lt;b&gt;&amp;&quot;</p>"),
              std::string::npos);
    EXPECT_NE(page.find("<tfoot>\n<tr><td>Total</td><td class=\"n\">3863</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("prefers-color-scheme: dark"), std::string::npos);
    EXPECT_NE(page.find("@media print"), std::string::npos);
}

// The charts come in the order given, each in its section under its heading, before the table;
// the table's rows are asked for once each, in order, as they are written.
TEST(HtmlPage, WritesTheChartsInOrderAndAsksForEachRowOnce) {
    for (const std::size_t charts : {0, 1, 3}) {
        page_content content;
        for (std::size_t i = 0; i < charts; ++i) {
            content.charts.push_back(chart_of("c" + std::to_string(i), {"x", "y"}));
            // Only the second chart gets a note, so of the three runs just the one with 3 charts
            // has any.
            content.charts.back().note = i == 1 ? "Note <1>" : "";
        }
        content.table_heading = "Table";
        content.table.columns = {{"Name", false}};
        // Declared inside the loop so that each page starts with an empty record of requests.
        std::vector<std::size_t> asked;
        content.table.row_count = 3;
        content.table.row = [&](std::size_t i) {
            asked.push_back(i);
            return std::vector<std::string>{"row " + std::to_string(i)};
        };
        const std::string page = written(content);
        EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
        std::size_t at = 0;
        for (std::size_t i = 0; i < charts; ++i) {
            // The chart at its wide size, then at its narrow one.
            const std::string c = "c" + std::to_string(i);
            const std::string section =
                "<section class=\"" + c + "\">\n<h2>Chart " + c +
                "</h2>\n<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + c + " wide\"";
            // Searching from the previous chart's narrow drawing is what proves the order: a
            // section written too early would not be found. With no charts, at stays 0 and the
            // table is looked for from the start of the page.
            const std::size_t found = page.find(section, at);
            ASSERT_NE(found, std::string::npos) << section << "\n" << page;
            const std::size_t narrow = page.find(
                "</svg>\n<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + c + " narrow\"",
                found);
            ASSERT_NE(narrow, std::string::npos) << page;
            at = narrow;
        }
        // The box of the table takes the keyboard's focus, named by the table's heading.
        EXPECT_NE(page.find("<section class=\"summary\">\n<h2 id=\"table-heading\">Table</h2>\n"
                            "<div class=\"table-box\" tabindex=\"0\" role=\"region\" "
                            "aria-labelledby=\"table-heading\">\n<table>",
                            at),
                  std::string::npos);
        EXPECT_EQ(page.find("<tfoot>"), std::string::npos); // no totals given
        EXPECT_NE(page.find("<tr><td>row 2</td></tr>\n</tbody>"), std::string::npos);
        // A note under its chart only.
        const std::size_t notes = charts > 1 ? 1 : 0;
        EXPECT_EQ(page.find("</svg>\n<p class=\"note\">Note &lt;1&gt;</p>\n</section>") !=
                      std::string::npos,
                  notes == 1);
        // An empty note must leave out the paragraph altogether, not write an empty one.
        EXPECT_EQ(page.find("</svg>\n<p class=\"note\"></p>"), std::string::npos);
    }
}

// A date, with its time, is kept on one line wherever the page writes text of its own (a browser
// breaks it at a hyphen); a heading over columns that have none is a blank data cell.
TEST(HtmlPage, DatesNeverBreakAndNoHeadingIsEmpty) {
    const std::string date = "<span class=\"date\">";
    // The cases mark where a date ends and what is not one. A time with or without seconds joins
    // the span, but the comma after "12:00" stays outside, as does the lone "1" after the last
    // date. A five-digit year, a one-digit month and a one-digit day are left as plain text.
    const struct {
        const char* note;
        std::string shown;
    } cases[] = {
        {"From: 1994-03-14 To: 1994-03-16",
         "From: " + date + "1994-03-14</span> To: " + date + "1994-03-16</span>"},
        {"Now: 2026-12-20 12:00:00 or 2026-12-20 12:00, then 7",
         "Now: " + date + "2026-12-20 12:00:00</span> or " + date +
             "2026-12-20 12:00</span>, then 7"},
        {"<b>1994-03-14", "&lt;b&gt;" + date + "1994-03-14</span>"},
        {"12994-03-14 1994-3-14 1994-03-1 1994-03-14 1",
         "12994-03-14 1994-3-14 1994-03-1 " + date + "1994-03-14</span> 1"},
    };
    for (const auto& c : cases) {
        page_content content;
        content.notes = {c.note};
        content.table.column_groups = {{"", 1}, {"Days", 1}};
        content.table.columns = {{"Name", false}, {"From 1994-03-14", true}};
        const std::string page = written(content);
        EXPECT_NE(page.find("<p class=\"note\">" + c.shown + "</p>"), std::string::npos) << page;
        EXPECT_NE(page.find("<tr class=\"groups\"><td colspan=\"1\"></td><th "
                            "colspan=\"1\">Days</th></tr>"),
                  std::string::npos);
        // Column headings get the same date span as notes, inside a th that keeps its class "n".
        EXPECT_NE(page.find("<th class=\"n\">From " + date + "1994-03-14</span></th>"),
                  std::string::npos);
    }
}

} // namespace
} // namespace nethist
