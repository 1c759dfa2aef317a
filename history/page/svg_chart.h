// The charts of the HTML page as inline SVG, of two series stacked (the kilobytes sent and
// received, the calls to and from): a bar per group, or for a long run of groups in time the two
// as areas over a line of points, with a y axis of round ticks, the group labels under the plot
// and a legend. A label wider than the chart's label limit is cut short with an ellipsis under
// the plot; the group's title (shown on hover) keeps it whole. Each chart is drawn at a size: the
// page's wide one, and a narrow one of larger text for a phone, so that its text is never smaller
// than the page's.
#pragma once

#include <cstddef>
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

enum class chart_shape { bars, areas };

constexpr std::size_t label_limit = 20; // columns of a group's label under the wide plot

// The size a chart is drawn at, in SVG units: its width, the size of its text, the columns of a
// group's label under the plot, and the name that tells the page's style sheet which it is (and
// makes the ids of its title and description).
struct chart_size {
    const char* name;
    double width;
    double font;
    std::size_t label_columns;
};

inline constexpr chart_size wide_chart = {"wide", 800, 12, label_limit};
inline constexpr chart_size narrow_chart = {"narrow", 360, 15, 12};

struct chart_spec {
    std::string css_class; // of the <svg> and of its section, e.g. "kilobytes"
    std::string label;     // accessible name of the chart, and the heading over it
    std::string unit;      // "K", "calls": in the axis label and the bar titles
    int height = 300;      // of the whole chart in SVG units; the width is fixed
    std::vector<std::string> groups;
    chart_series lower; // drawn at the bottom of each stacked bar
    chart_series upper;
    chart_shape shape = chart_shape::bars;
    std::string note; // a line under the chart; none when empty
    // The last group stands for many (the others of a long list): it does not set the scale,
    // so that it cannot flatten the bars of the groups named.
    bool rest_last = false;
};

// An inline <svg> of stacked bars, named by its title and described by a line of its shape,
// scale and largest group (every figure is in the page's table): one <g class="bar"> per group
// with a <title> of its figures ("1994-03: K sent 14170, K received 10014"), holding one <rect>
// per series whose height is in proportion to its value (a value not above zero draws none),
// with a y axis of round ticks (grouped by thousands with commas) in a margin as wide as the
// widest of them, the group labels under the bars and a legend above the plot. A bar taller
// than the plot (the others, which do not set the scale) fills it, its two parts in the shares
// of their figures, and is marked at its top with a break and its total over it, on a line of
// its own under the legend.
//
// As areas: the lower series filled from the axis up to a line through its figures, the upper
// one stacked on it, one point per group at the middle of its slot; each slot is a
// <g class="point"> with the same <title> as a bar's, over a transparent <rect> that shows it on
// hover. The labels are never turned there; only every so many is shown.
std::string svg_chart(const chart_spec& chart, const chart_size& size = wide_chart);

} // namespace nethist
