// The summary as one self-contained HTML5 page: a title with the period and the selection, a bar
// chart of the kilobytes sent and received per group, a smaller one of the calls to and from, and
// the summary table with the figures of the text table. Inline CSS and SVG only: no script, and no
// file or font from anywhere else, so that the page can be mailed or served as it is.
//
// The page is polyglot: it is HTML5 and parses as XML as well (every element closed, attributes
// quoted, the XHTML and SVG namespaces declared), so that an XML parser can prove the SVG
// well-formed. Every text that reaches the page passes through html_escape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nethist {

// A figure that a chart draws: its value, and its text as the table shows it (the value in
// plain digits when empty).
struct page_figure {
    double value = 0;
    std::string text;
};

// The figures of one group that the charts draw.
struct page_group {
    std::string label; // as the table's first column shows it
    page_figure kilobytes_sent;
    page_figure kilobytes_received;
    page_figure calls_to;
    page_figure calls_from;
};

struct page_column {
    std::string heading;
    bool numeric = true; // right-aligned
};

// A heading over several columns ("Minutes" over To and From); empty text leaves them blank.
struct page_column_group {
    std::string heading;
    std::size_t span = 1;
};

// The summary table as the text table shows it: one row of cells per group, then the totals.
struct page_table {
    std::vector<page_column_group> column_groups; // none: a single heading row
    std::vector<page_column> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> totals;
};

struct page_content {
    std::string title;              // heading and window title
    std::vector<std::string> notes; // lines under the heading: the period, the selection
    std::string group_noun;         // "month", "network", ...: names the charts
    std::vector<page_group> groups; // in the table's order
    page_table table;
};

// Text or attribute value made safe for the page: & < > " ' become references; a byte that is not
// part of valid UTF-8, and a control or non-character that HTML5 forbids, becomes U+FFFD.
std::string html_escape(std::string_view text);

// One chart series: a name for the legend and a value per group.
struct chart_series {
    std::string name;
    std::string css_class; // "sent", "received", ...: the colour
    std::vector<page_figure> values;
};

struct chart_spec {
    std::string css_class; // of the <svg>, e.g. "kilobytes"
    std::string label;     // accessible name of the chart
    std::string unit;      // "K", "calls": in the axis label and the bar titles
    int height = 300;      // of the whole chart in SVG units; the width is fixed
    std::vector<std::string> groups;
    chart_series lower; // drawn at the bottom of each stacked bar
    chart_series upper;
};

// An inline <svg> of stacked bars, one <g class="bar"> per group with a <title> of its figures
// ("1994-03: K sent 14170, K received 10014"),
// holding one <rect> per series whose height is in proportion to its value (a value not above
// zero draws none), with a y axis of
// round ticks, the group labels under the bars and a legend.
std::string svg_bar_chart(const chart_spec& chart);

// The whole document, ending in a newline.
std::string html_page(const page_content& content);

} // namespace nethist
