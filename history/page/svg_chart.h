// The charts of the HTML page as inline SVG: stacked bars, one per group, of two series (the
// kilobytes sent and received, the calls to and from), with a y axis of round ticks, the group
// labels under the bars and a legend.
#pragma once

#include <string>
#include <vector>

namespace nethist {

// A figure that a chart draws: its value, and its text as the table shows it (the value in
// plain digits when empty).
struct page_figure {
    double value = 0;
    std::string text;
};

// One chart series: a name for the legend and a value per group.
struct chart_series {
    std::string name;
    std::string css_class; // "sent", "received", ...: the colour
    std::vector<page_figure> values;
};

struct chart_spec {
    std::string css_class; // of the <svg> and of its section, e.g. "kilobytes"
    std::string label;     // accessible name of the chart, and the heading over it
    std::string unit;      // "K", "calls": in the axis label and the bar titles
    int height = 300;      // of the whole chart in SVG units; the width is fixed
    std::vector<std::string> groups;
    chart_series lower; // drawn at the bottom of each stacked bar
    chart_series upper;
};

// An inline <svg> of stacked bars, one <g class="bar"> per group with a <title> of its figures
// ("1994-03: K sent 14170, K received 10014"), holding one <rect> per series whose height is in
// proportion to its value (a value not above zero draws none), with a y axis of round ticks,
// the group labels under the bars and a legend.
std::string svg_bar_chart(const chart_spec& chart);

} // namespace nethist
