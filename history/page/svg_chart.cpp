// Implementation details: charts are plain SVG in user units on the width of their size (the page
// scales them with CSS, and shows the size that suits the window): a y axis with round ticks, one
// stacked bar per group or two stacked areas, the labels under the plot (under bars turned and
// thinned out when they would overlap, under areas only thinned out) and a legend. Colours come
// from CSS classes, so that the light and dark schemes and the print styles change them in one
// place. Labels are cut to a number of columns (text_width: a wide character two, a combining
// mark none), and spaced and kept on the chart by label_reach, the most their glyphs take in the
// fonts of the page, so that labels of wide letters (W, a full block) neither overlap nor are cut
// off at the chart's edge. Every length is that of a 12-unit text, times the size's em (its font
// over 12).
#include "page/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "page/html_text.h"
#include "text/text_width.h"
#include "text/utf8.h"

namespace nethist {
namespace {

// Geometry of every chart, in SVG user units of a 12-unit text.
constexpr double base_font = 12;
constexpr double axis_margin = 64; // the least room for the tick labels left of the plot
constexpr double margin_right = 16;
constexpr double legend_baseline = 16; // the legend's line, over the plot
constexpr double plain_margin_top = 36;
constexpr double cut_margin_top = 50;      // with a line of cut totals under the legend
constexpr double plain_margin_bottom = 30; // under the plot, for labels that are not turned
// The most a column of a 12-unit label takes: an em; digits, small letters but m and w, and
// the narrow signs of ASCII take less than 8; a comma or a full stop less than 4.
constexpr double label_em = 12;
constexpr double narrow_label_char = 8;
constexpr double point_char = 4;

double drawn(const page_figure& figure) {
    return figure.value > 0 ? figure.value : 0; // NaN too
}

std::string figure_text(const page_figure& figure) {
    return figure.text.empty() ? svg_number(figure.value) : figure.text;
}

page_figure figure_of(const chart_series& series, std::size_t i) {
    return i < series.values.size() ? series.values[i] : page_figure{};
}

// The label as shown under the plot: at most `columns` columns, the last of them an ellipsis
// where it was wider.
std::string shown_label(const std::string& label, std::size_t columns) {
    if (text_width(label) <= columns) {
        return label;
    }
    return std::string(cut_to_width(label, columns - 1)) + "\xE2\x80\xA6"; // U+2026
}

bool narrow_glyph(char32_t c) {
    return (c >= 0x20 && c < 0x41 && c != '%' && c != '@') ||
           (c >= 'a' && c <= 'z' && c != 'm' && c != 'w');
}

// The most room the text takes along its line, at 12 units.
double label_reach(std::string_view label) {
    double reach = 0;
    for (std::size_t at = 0; at < label.size();) {
        char32_t c = 0xFFFD;
        const std::size_t length = utf8_sequence(label, at, c);
        at += length > 0 ? length : 1;
        const double glyph = c == ',' || c == '.' ? point_char
                             : narrow_glyph(c)    ? narrow_label_char
                                                  : label_em;
        reach += static_cast<double>(column_width(c)) * glyph;
    }
    return reach;
}

// "14,025,598": the figures of the axis and of the cut totals, grouped by thousands.
std::string grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string grouped(double value) {
    return grouped(static_cast<std::uint64_t>(std::llround(std::min(std::max(value, 0.0), 1e18))));
}

// A round step for about five ticks up to largest: 1, 2 or 5 times a power of ten.
std::uint64_t tick_step(std::uint64_t largest) {
    const std::uint64_t raw = std::max<std::uint64_t>(1, largest / 5 + (largest % 5 != 0 ? 1 : 0));
    std::uint64_t magnitude = 1;
    while (magnitude <= raw / 10) {
        magnitude *= 10;
    }
    for (const std::uint64_t m : {1, 2, 5}) {
        if (m * magnitude >= raw) {
            return m * magnitude;
        }
    }
    return 10 * magnitude;
}

// Where everything of one chart goes.
struct chart_frame {
    double width = 800;
    double em = 1; // the size's font over 12
    std::size_t label_columns = label_limit;
    std::uint64_t step = 1; // between ticks
    std::uint64_t top = 1;  // the highest tick
    bool cut = false;       // the last bar is taller than the plot
    bool turned = false;    // labels turned by 60 degrees
    std::size_t label_every = 1;
    double margin_left = axis_margin;
    double margin_top = plain_margin_top;
    double slot = 0; // the width each group has
    double baseline = 0;
    double height = 0;
    double scale = 0; // SVG units per unit of the figures
};

// The y axis: ticks are whole numbers; past what they can count the chart stops at that. Its
// margin holds the widest tick label.
void frame_axis(chart_frame& frame, double largest_value) {
    const auto largest = static_cast<std::uint64_t>(std::min(std::ceil(largest_value), 1e18));
    frame.step = tick_step(largest);
    frame.top =
        std::max<std::uint64_t>(1, largest / frame.step + (largest % frame.step != 0 ? 1 : 0)) *
        frame.step;
    frame.margin_left = std::max(axis_margin, label_reach(grouped(frame.top)) + 12) * frame.em;
}

// Under bars, labels that do not fit under their bar are turned and, where even that would
// overlap, only every so many is shown (every bar keeps its figures in its title). A turned label
// reaches left of its bar by half its length: the first one must stay on the chart. Under areas
// the labels stay level, every so many of them, as far apart as the longest needs.
void frame_labels(chart_frame& frame, const chart_spec& chart, double longest_reach) {
    const double em = frame.em;
    const auto slots = static_cast<double>(std::max<std::size_t>(chart.groups.size(), 1));
    const double room = longest_reach * em;
    frame.turned = chart.shape == chart_shape::bars &&
                   room > (frame.width - frame.margin_left - margin_right * em) / slots - 4 * em;
    const double turned_reach = (longest_reach * 0.5 + 8) * em;
    frame.margin_left =
        frame.turned ? std::max(frame.margin_left, turned_reach) : frame.margin_left;
    frame.slot = (frame.width - frame.margin_left - margin_right * em) / slots;
    if (chart.shape == chart_shape::areas) {
        frame.label_every =
            static_cast<std::size_t>(std::max(1.0, std::ceil((room + 16 * em) / frame.slot)));
    } else if (frame.turned) {
        frame.label_every = static_cast<std::size_t>(std::max(1.0, 16.0 * em / frame.slot + 0.999));
    }
    // A label turned by 60 degrees reaches down by sin 60 of its length, plus its own height.
    const double margin_bottom =
        (frame.turned ? 24 + longest_reach * 0.87 : plain_margin_bottom) * em;
    // The chart's height holds the plot with plain labels; turned ones add their room below it,
    // and a line of cut totals its room above it.
    const double plot_height =
        std::max<double>(60, chart.height - plain_margin_top - plain_margin_bottom);
    frame.margin_top = (frame.cut ? cut_margin_top : plain_margin_top) * em;
    frame.height = frame.margin_top + plot_height + margin_bottom;
    frame.baseline = frame.margin_top + plot_height;
    frame.scale = plot_height / static_cast<double>(frame.top);
}

double total_of(const chart_spec& chart, std::size_t i) {
    return drawn(figure_of(chart.lower, i)) + drawn(figure_of(chart.upper, i));
}

chart_frame frame_of(const chart_spec& chart, const chart_size& size) {
    chart_frame frame;
    frame.width = size.width;
    frame.em = size.font / base_font;
    frame.label_columns = std::max<std::size_t>(2, size.label_columns);
    double largest_value = 0;
    double longest_reach = 0;
    const std::size_t scaled =
        chart.rest_last && chart.groups.size() > 1 ? chart.groups.size() - 1 : chart.groups.size();
    for (std::size_t i = 0; i < chart.groups.size(); ++i) {
        if (i < scaled) {
            largest_value = std::max(largest_value, total_of(chart, i));
        }
        const std::string shown = shown_label(chart.groups[i], frame.label_columns);
        longest_reach = std::max(longest_reach, label_reach(shown));
    }
    frame_axis(frame, largest_value);
    frame.cut = chart.shape == chart_shape::bars && scaled < chart.groups.size() &&
                total_of(chart, scaled) > static_cast<double>(frame.top);
    frame_labels(frame, chart, longest_reach);
    return frame;
}

void open_text(std::string& out, double x, double y, const char* anchor) {
    out += "<text x=\"" + svg_number(x) + "\" y=\"" + svg_number(y) + "\" text-anchor=\"" + anchor +
           "\">";
}

// The legend over the plot, right to left so that it ends at the plot's right edge (swatch, gap,
// text), and the unit over the axis, short of the legend.
void write_legend(std::string& out, const chart_spec& chart, const chart_frame& frame) {
    const double em = frame.em;
    double right = frame.width - margin_right * em;
    for (const chart_series* series : {&chart.upper, &chart.lower}) {
        const std::string text = chart.unit + " " + series->name;
        const double text_x = right - label_reach(text) * em;
        out += "<rect class=\"" + html_escape(series->css_class) + "\" x=\"" +
               svg_number(text_x - 18 * em) + "\" y=\"" + svg_number(6 * em) + "\" width=\"" +
               svg_number(12 * em) + "\" height=\"" + svg_number(12 * em) + "\"/>";
        open_text(out, text_x, legend_baseline * em, "start");
        out += html_escape(text) + "</text>";
        right = text_x - (18 + 16) * em;
    }
    const double unit_right =
        std::max(label_reach(chart.unit) * em, std::min(frame.margin_left - 8 * em, right));
    open_text(out, unit_right, legend_baseline * em, "end");
    out += html_escape(chart.unit) + "</text>";
}

std::string grid_line(const chart_frame& frame, const std::string& y) {
    return "<line class=\"grid\" x1=\"" + svg_number(frame.margin_left) + "\" y1=\"" + y +
           "\" x2=\"" + svg_number(frame.width - margin_right * frame.em) + "\" y2=\"" + y + "\"/>";
}

void write_ticks(std::string& out, const chart_frame& frame) {
    for (std::uint64_t tick = 0; tick <= frame.top; tick += frame.step) {
        const double y = frame.baseline - static_cast<double>(tick) * frame.scale;
        if (tick > 0) {
            out += grid_line(frame, svg_number(y));
        }
        open_text(out, frame.margin_left - 6 * frame.em, y + 4 * frame.em, "end");
        out += grouped(tick) + "</text>\n";
    }
}

std::string bar_rect(const std::string& css_class, double x, double y, double width,
                     double height) {
    return "<rect class=\"" + html_escape(css_class) + "\" x=\"" + svg_number(x) + "\" y=\"" +
           svg_number(y) + "\" width=\"" + svg_number(width) + "\" height=\"" + svg_number(height) +
           "\"/>";
}

// "Corvanet: K sent 4871, K received 4254": the group, the legend's words, then the figures.
std::string title_of(const chart_spec& chart, std::size_t i) {
    return chart.groups[i] + ": " + chart.unit + " " + chart.lower.name + " " +
           figure_text(figure_of(chart.lower, i)) + ", " + chart.unit + " " + chart.upper.name +
           " " + figure_text(figure_of(chart.upper, i));
}

// The heights of group i's two parts, in proportion to the figures; a group past what the ticks
// count fills the plot, its parts in the shares of their figures.
std::pair<double, double> heights_of(const chart_spec& chart, const chart_frame& frame,
                                     std::size_t i) {
    const double lower = drawn(figure_of(chart.lower, i));
    const double upper = drawn(figure_of(chart.upper, i));
    const auto top = static_cast<double>(frame.top);
    if (lower + upper > top) {
        const double plot = top * frame.scale;
        return {plot * lower / (lower + upper), plot * upper / (lower + upper)};
    }
    return {lower * frame.scale, upper * frame.scale};
}

// The top of a bar cut at the top of the plot: a break across it, and its total over it.
void write_cut(std::string& out, const chart_spec& chart, const chart_frame& frame, double x,
               double width, double total) {
    const double em = frame.em;
    out += "<path class=\"break\" d=\"M" + svg_number(x - 2) + "," +
           svg_number(frame.margin_top + 12 * em) + " L" + svg_number(x + width + 2) + "," +
           svg_number(frame.margin_top + 6 * em) + "\"/>";
    // Ending at the bar's right edge, so that the last bar's total stays on the chart.
    out += "<text class=\"cut\" x=\"" + svg_number(x + width) + "\" y=\"" +
           svg_number(frame.margin_top - 6 * em) + "\" text-anchor=\"end\">" + grouped(total) +
           " " + html_escape(chart.unit) + "</text>";
}

// The stacked bar of group i, with a title of its figures.
void write_bar(std::string& out, const chart_spec& chart, const chart_frame& frame, std::size_t i) {
    const double bar_width = std::min(frame.slot * 0.7, 60.0 * frame.em);
    const double x =
        frame.margin_left + static_cast<double>(i) * frame.slot + (frame.slot - bar_width) / 2;
    const auto [lower_height, upper_height] = heights_of(chart, frame, i);
    const double total = total_of(chart, i);
    const bool cut = total > static_cast<double>(frame.top);
    out += std::string("<g class=\"bar") + (cut ? " cut" : "") + "\"><title>" +
           html_escape(title_of(chart, i)) + "</title>";
    out +=
        bar_rect(chart.lower.css_class, x, frame.baseline - lower_height, bar_width, lower_height);
    out += bar_rect(chart.upper.css_class, x, frame.baseline - lower_height - upper_height,
                    bar_width, upper_height);
    if (cut) {
        write_cut(out, chart, frame, x, bar_width, total);
    }
    out += "</g>\n";
}

std::string point(double x, double y) {
    return svg_number(x) + "," + svg_number(y);
}

// The two areas: the lower one from the axis up to its line, the upper one from that line up
// to its own.
void write_areas(std::string& out, const chart_spec& chart, const chart_frame& frame) {
    const std::size_t count = chart.groups.size();
    std::string lower_line;
    std::string upper_line; // right to left
    for (std::size_t i = 0; i < count; ++i) {
        const double x = frame.margin_left + (static_cast<double>(i) + 0.5) * frame.slot;
        const auto [lower_height, upper_height] = heights_of(chart, frame, i);
        lower_line += " L" + point(x, frame.baseline - lower_height);
        const std::size_t back = count - 1 - i;
        const double back_x = frame.margin_left + (static_cast<double>(back) + 0.5) * frame.slot;
        const auto [back_lower, back_upper] = heights_of(chart, frame, back);
        upper_line += " L" + point(back_x, frame.baseline - back_lower - back_upper);
    }
    if (count == 0) {
        return;
    }
    const double first_x = frame.margin_left + 0.5 * frame.slot;
    const double last_x = frame.margin_left + (static_cast<double>(count) - 0.5) * frame.slot;
    out += "<path class=\"" + html_escape(chart.lower.css_class) + " area\" d=\"M" +
           point(first_x, frame.baseline) + lower_line + " L" + point(last_x, frame.baseline) +
           " Z\"/>\n";
    out += "<path class=\"" + html_escape(chart.upper.css_class) + " area\" d=\"M" +
           lower_line.substr(2) + upper_line + " Z\"/>\n";
}

// The slot of group i over the areas: its title, and a rect the page shows on hover.
void write_point(std::string& out, const chart_spec& chart, const chart_frame& frame,
                 std::size_t i) {
    out += "<g class=\"point\"><title>" + html_escape(title_of(chart, i)) + "</title>";
    out += bar_rect("slot", frame.margin_left + static_cast<double>(i) * frame.slot,
                    frame.margin_top, frame.slot, frame.baseline - frame.margin_top);
    out += "</g>\n";
}

void write_label(std::string& out, const chart_frame& frame, std::size_t i,
                 const std::string& label) {
    const double em = frame.em;
    const double label_x = frame.margin_left + (static_cast<double>(i) + 0.5) * frame.slot;
    const std::string shown = shown_label(label, frame.label_columns);
    if (frame.turned) {
        const std::string x = svg_number(label_x + 4 * em);
        const std::string y = svg_number(frame.baseline + 12 * em);
        out += "<text x=\"" + x + "\" y=\"" + y + "\" text-anchor=\"end\" transform=\"rotate(-60 " +
               x + " " + y + ")\">";
    } else {
        // A level label that would run off either edge of the chart is left out.
        const double half = label_reach(shown) * em / 2;
        if (label_x - half < 0 || label_x + half > frame.width) {
            return;
        }
        open_text(out, label_x, frame.baseline + 18 * em, "middle");
    }
    out += html_escape(shown) + "</text>\n";
}

void write_axes(std::string& out, const chart_frame& frame) {
    const std::string left = svg_number(frame.margin_left);
    const std::string baseline = svg_number(frame.baseline);
    out += "<line class=\"axis\" x1=\"" + left + "\" y1=\"" + svg_number(frame.margin_top) +
           "\" x2=\"" + left + "\" y2=\"" + baseline + "\"/>";
    out += "<line class=\"axis\" x1=\"" + left + "\" y1=\"" + baseline + "\" x2=\"" +
           svg_number(frame.width - margin_right * frame.em) + "\" y2=\"" + baseline + "\"/>\n";
}

// What a screen reader says of the chart beside its title: "25 bars of the K sent with the K
// received stacked on them, on an axis from 0 to 300 K; the largest is Corvanet: K sent 4871, K
// received 4254. The table under the charts holds every figure."
std::string description_of(const chart_spec& chart, const chart_frame& frame) {
    const std::size_t count = chart.groups.size();
    std::string text = std::to_string(count) + " " +
                       (chart.shape == chart_shape::areas ? "points" : "bars") + " of the " +
                       chart.unit + " " + chart.lower.name + " with the " + chart.unit + " " +
                       chart.upper.name + " stacked on them, on an axis from 0 to " +
                       grouped(frame.top) + " " + chart.unit;
    std::size_t most = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (most == count || total_of(chart, i) > total_of(chart, most)) {
            most = i;
        }
    }
    if (most < count) {
        text += "; the largest is " + title_of(chart, most);
    }
    return text + ". The table under the charts holds every figure.";
}

} // namespace

std::string svg_chart(const chart_spec& chart, const chart_size& size) {
    const chart_frame frame = frame_of(chart, size);
    const std::string id = html_escape(chart.css_class) + "-" + size.name;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" +
                      html_escape(chart.css_class) + " " + size.name + "\" viewBox=\"0 0 " +
                      svg_number(frame.width) + " " + svg_number(frame.height) + "\" font-size=\"" +
                      svg_number(size.font) + "\" role=\"img\" aria-labelledby=\"" + id +
                      "-title\" aria-describedby=\"" + id + "-desc\">\n";
    out += "<title id=\"" + id + "-title\">" + html_escape(chart.label) + "</title>\n";
    out +=
        "<desc id=\"" + id + "-desc\">" + html_escape(description_of(chart, frame)) + "</desc>\n";
    write_legend(out, chart, frame);
    out += "\n";
    write_ticks(out, frame);
    if (chart.shape == chart_shape::areas) {
        write_areas(out, chart, frame);
    }
    for (std::size_t i = 0; i < chart.groups.size(); ++i) {
        if (chart.shape == chart_shape::areas) {
            write_point(out, chart, frame, i);
        } else {
            write_bar(out, chart, frame, i);
        }
        if (i % frame.label_every == 0) {
            write_label(out, frame, i, chart.groups[i]);
        }
    }
    write_axes(out, frame);
    out += "</svg>\n";
    return out;
}

} // namespace nethist
