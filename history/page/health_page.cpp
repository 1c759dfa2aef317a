// Implementation details: the page is html_page's document with one table, whose state, silence
// and strip cells are markup made here from escaped text and inline SVG; the rules for those
// cells and the colours of the states follow the page's own style sheet.
#include "page/health_page.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/health_output.h"
#include "output/output_text.h"
#include "output/shown_text.h"
#include "output/summary_table.h"
#include "page/html_page.h"
#include "page/html_text.h"

namespace nethist {
namespace {

const char* const health_style = R"(:root {
  --ok: #1d7a46; --warning: #a35c00; --critical: #c0262d; --on-state: #ffffff;
  --call: #2f6db5; --quiet: #e6eaee; --track: #e6eaee;
}
@media (prefers-color-scheme: dark) {
  :root {
    --ok: #2f9e62; --warning: #c77d14; --critical: #e0444b; --on-state: #0d0f11;
    --call: #6ea8ea; --quiet: #2a3037; --track: #2a3037;
  }
}
.health table { width: 100%; font-size: 14px; }
.health th, .health td { padding: 0.15rem 0.4rem; }
.health th:last-child { white-space: normal; font-size: 12px; font-weight: normal;
  color: var(--muted); }
.health td:last-child { width: 100%; min-width: 5rem; }
.state {
  display: inline-block; min-width: 4.6rem; padding: 0 0.3rem; border-radius: 0.2rem;
  text-align: center; font-size: 0.8rem; font-weight: bold; letter-spacing: 0.02em;
  color: var(--on-state);
}
.state.ok { background: var(--ok); }
.state.warning { background: var(--warning); }
.state.critical { background: var(--critical); }
.silence-days { display: inline-block; min-width: 2.6em; text-align: right; margin-right: 0.3em; }
svg.bar { display: inline-block; vertical-align: middle; width: 5rem; height: 0.8rem; }
svg.bar .track { fill: var(--track); }
svg.bar .ok { fill: var(--ok); }
svg.bar .warning { fill: var(--warning); }
svg.bar .critical { fill: var(--critical); }
svg.bar .limit { stroke: var(--fg); stroke-width: 1.5px; vector-effect: non-scaling-stroke; }
svg.bar .beyond { stroke: var(--bg); stroke-width: 1.5px; fill: none;
  vector-effect: non-scaling-stroke; }
svg.trend { display: inline-block; vertical-align: middle; width: 4rem; height: 0.8rem; }
svg.trend .usual { stroke: var(--muted); stroke-width: 1px; stroke-dasharray: 2 2;
  vector-effect: non-scaling-stroke; }
svg.trend .rates { stroke: var(--call); stroke-width: 1.5px; fill: none;
  vector-effect: non-scaling-stroke; }
svg.trend .rates.warning { stroke: var(--warning); }
svg.trend .rates.critical { stroke: var(--critical); }
.rate { display: inline-block; min-width: 2.6em; text-align: right; margin-right: 0.3em; }
.why { font-size: 0.75rem; margin-left: 0.2rem; }
svg.strip { display: block; width: 100%; height: 0.8rem; }
svg.strip .quiet { fill: var(--quiet); }
svg.strip .call { fill: var(--call); }
@media (max-width: 60rem) {
  .health table { font-size: 12px; }
  .health th, .health td { padding: 0.1rem 0.2rem; }
  .state { min-width: 0; font-size: 11px; }
  svg.bar { width: 3rem; }
  svg.trend { width: 1.5rem; }
  .rate, .silence-days { min-width: 0; }
  .why { display: block; margin-left: 0; }
}
@media (max-width: 40rem) {
  .health td:first-child { white-space: normal; overflow-wrap: anywhere; min-width: 4.5rem;
    max-width: 6rem; }
  .health th:last-child { white-space: nowrap; }
}
@media print {
  :root {
    --ok: #1d7a46; --warning: #a35c00; --critical: #c0262d; --on-state: #ffffff;
    --call: #2f6db5; --quiet: #e6eaee; --track: #e6eaee;
  }
}
)";

// The words double as CSS classes, for the state's label and for the bar's fill, so a change here
// needs the same change in the style sheet. A value that is none of the named states also ends as
// "ok".
const char* state_class(link_state state) {
    switch (state) {
    case link_state::warning:
        return "warning";
    case link_state::critical:
        return "critical";
    case link_state::ok:
        break;
    }
    return "ok";
}

std::string days_text(double days) {
    return format("%.1f", days);
}

// The state's word on its colour, and the judgement that set it.
std::string state_cell(const node_health& n) {
    std::string out = std::string("<span class=\"state ") + state_class(n.state) + "\">" +
                      state_name(n.state) + "</span>";
    if (n.reason) {
        out += std::string("<span class=\"why\">") + judgement_name(*n.reason) + "</span>";
    }
    return out;
}

// The caller has to close the element. The viewBox gives the drawing its own units while the style
// sheet sets its size on screen, and preserveAspectRatio "none" lets both axes stretch separately,
// so that 100 by 10 units fill 5rem by 0.8rem.
std::string svg_open(const char* css_class, double width, double height) {
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"") + css_class +
           "\" viewBox=\"0 0 " + svg_number(width) + " " + svg_number(height) +
           "\" preserveAspectRatio=\"none\" role=\"img\">";
}

// Takes x as a share of the bar, so a third is drawn at 33.333. The line runs over the full height
// of 10 units and so stands out 2 units above and below the track, which covers 2 to 8.
std::string limit_line(const char* css_class, double x) {
    const std::string at = svg_number(x * 100);
    return std::string("<line class=\"limit ") + css_class + "\" x1=\"" + at + "\" y1=\"0\" x2=\"" +
           at + "\" y2=\"10\"/>";
}

// "10.7" and a bar of 100 by 10: the track, the silence in the state's colour, a line at each
// limit, and a chevron at the end of a silence beyond the bar.
std::string silence_cell(const node_health& n) {
    const silence_scale scale = silence_scale_of(n);
    std::string out = "<span class=\"silence-days\">" + days_text(n.silence_days()) + "</span>";
    out += svg_open("bar", 100, 10);
    out += "<title>" +
           html_escape("Silent for " + days_text(n.silence_days()) + " days: warning after " +
                       days_text(n.limits.warning) + ", critical after " +
                       days_text(n.limits.critical) + " days") +
           "</title>";
    out += "<rect class=\"track\" x=\"0\" y=\"2\" width=\"100\" height=\"6\"/>";
    out += std::string("<rect class=\"spent ") + state_class(n.silence_state) +
           "\" x=\"0\" y=\"2\" width=\"" + svg_number(scale.silence * 100) + "\" height=\"6\"/>";
    out += limit_line("warning", scale.warning) + limit_line("critical", scale.critical);
    if (scale.beyond) {
        out += "<path class=\"beyond\" d=\"M93,3 L96,5 L93,7\"/>";
    }
    return out + "</svg>";
}

// The recent throughput, and its trend: the rates of the last calls that moved data, oldest
// first, drawn on a box of 100 by 10 against a dashed line at the usual throughput; "-" where
// the node has too few calls or no rate of its recent calls is known.
std::string trend_cell(const node_health& n) {
    const slow_judgement& slow = n.quality.slow;
    std::vector<recent_call> recent(n.calls.quality.tally().recent.calls().begin(),
                                    n.calls.quality.tally().recent.calls().end());
    std::sort(recent.begin(), recent.end());
    std::erase_if(recent, [](const recent_call& c) { return !c.moved || c.rate == 0; });
    if (!n.quality.judged || !slow.recent || recent.size() < 2) {
        return "-";
    }
    double top = slow.usual.value_or(0);
    for (const recent_call& c : recent) {
        top = std::max(top, static_cast<double>(c.rate));
    }
    // Whole numbers on a box of 10 a call by 100, written without a float's formatting: a page
    // holds thousands of these.
    const auto y = [top](double rate) {
        return std::to_string(95 - static_cast<int>(std::lround(rate / top * 90)));
    };
    const std::size_t width = 10 * (recent.size() - 1);
    std::string out = "<span class=\"rate\">" + format("%.0f", *slow.recent) + "</span>";
    out += svg_open("trend", static_cast<double>(width), 100);
    out += "<title>" +
           html_escape(format("Last calls: %.0f cps", *slow.recent) +
                       (slow.usual ? format(", usually %.0f", *slow.usual) : std::string())) +
           "</title>";
    if (slow.usual) {
        const std::string at = y(*slow.usual);
        out += "<line class=\"usual\" x1=\"0\" y1=\"" + at + "\" x2=\"" + std::to_string(width) +
               "\" y2=\"" + at + "\"/>";
    }
    out += std::string("<polyline class=\"rates ") + state_class(slow.state) + "\" points=\"";
    for (std::size_t i = 0; i < recent.size(); ++i) {
        out += (i > 0 ? " " : "") + std::to_string(10 * i) + "," + y(recent[i].rate);
    }
    return out + "\"/></svg>";
}

// The strip of the window's days: the quiet days' ground, and a cell on each day with a call.
std::string strip_cell(const node_health& n, const health_window& window) {
    // Both ends count, so a window from day 100 to day 129 has 30 days. An end before the first
    // day gives 0 rather than a negative number.
    const int days = std::max(0, window.end.day - window.first_day + 1);
    // At least one unit wide, because a viewBox of zero width turns off the drawing of the
    // element.
    std::string out = svg_open("strip", std::max(days, 1), 1);
    out += "<title>" +
           html_escape(format("Calls on %zu of the %d days", n.calls.days.size(), days)) +
           "</title>";
    // The cast picks the integer overload of svg_number; a plain int would be ambiguous between it
    // and the one for double.
    out += "<rect class=\"quiet\" x=\"0\" y=\"0\" width=\"" +
           svg_number(static_cast<std::uint64_t>(std::max(days, 1))) + "\" height=\"1\"/>";
    if (!n.calls.days.empty()) {
        // One path of a square of 0.8 by 1 on each day with a call: a fifth of the bytes of a
        // rectangle each, in a page of thousands of nodes.
        out += "<path class=\"call\" d=\"";
        // With the window starting on day 100, a call on day 103 gives "M3.1 0h.8v1h-.8z", a cell
        // from 3.1 to 3.9 that leaves a gap on both sides. The ".1" is glued to the day's offset,
        // so the offset has to be written as a whole number, and no day may lie before first_day.
        for (const int day : n.calls.days) {
            out += "M" + svg_number(static_cast<std::uint64_t>(day - window.first_day)) +
                   ".1 0h.8v1h-.8z";
        }
        out += "\"/>";
    }
    return out + "</svg>";
}

// State, silence and usual interval first after the node, so that a narrow window shows them
// beside its name.
std::vector<std::string> node_cells(const node_health& n, const health_window& window) {
    return {n.network,
            n.node,
            state_cell(n),
            silence_cell(n),
            n.interval ? days_text(*n.interval) : "-",
            moment_text(n.calls.last).substr(0, 16),
            format("%llu", static_cast<unsigned long long>(n.calls.calls())),
            trend_cell(n),
            strip_cell(n, window)};
}

// The days of silence take their usual room; a page whose widest figure needs more (a silence of
// ten thousand days and more, as a --now far ahead with --forget 0 gives) sizes them all for it,
// so that every bar after them still begins at one place.
std::string silence_style(const health_report& report) {
    constexpr std::size_t usual = 5; // "999.9"
    std::size_t widest = 0;
    for (const node_health& n : report.nodes) {
        widest = std::max(widest, days_text(n.silence_days()).size());
    }
    if (widest <= usual) {
        return "";
    }
    return ".silence-days { min-width: " + std::to_string(widest) +
           "ch; font-variant-numeric: tabular-nums; }\n";
}

page_table health_page_table(const health_report& report) {
    page_table table;
    table.column_groups = {{"", 3}, {"Days", 2}, {"", 4}};
    const std::string strip = "Days with a call, " + iso_date_of_day(report.window.first_day) +
                              " to " + iso_date_of_day(report.window.end.day);
    table.columns = {{"Network", false, false}, {"Node", false, false}, {"State", false, true},
                     {"Silence", false, true},  {"Usual", true, false}, {"Last call", false, false},
                     {"Calls", true, false},    {"Rate", false, true},  {strip, false, true}};
    table.row_count = report.nodes.size();
    table.row = [&report](std::size_t i) { return node_cells(report.nodes[i], report.window); };
    return table;
}

std::vector<std::string> health_notes(const health_report& report, const selection& selected) {
    // The window's line shows the dates.
    selection undated = selected;
    // Works on a copy, so the caller's selection keeps its dates.
    undated.first_day.reset();
    undated.last_day.reset();
    std::string forget =
        "Nodes silent for more than " + std::to_string(report.forget_days) + " days are left out";
    // Zero stands for no cut-off, so the sentence with the number of days would be wrong for it.
    if (report.forget_days == 0) {
        forget = "Nodes are judged however long they are silent";
    }
    return {"Now: " + moment_text(report.now) + " Window: " +
                iso_date_of_day(report.window.first_day) + " to " + moment_text(report.window.end),
            selection_text(undated), "Limits: " + limits_text(report.fixed), forget,
            health_counts_text(report)};
}

} // namespace

silence_scale silence_scale_of(const node_health& n) {
    // Half as much again as the larger limit leaves room to show a silence past it. With limits of
    // 7 and 14 days the bar stands for 21: the limits fall at 0.333 and 0.667, and a silence of
    // 10.7 days reaches 0.51.
    const double whole = 1.5 * std::max(n.limits.warning, n.limits.critical);
    silence_scale scale;
    scale.warning = n.limits.warning / whole;
    scale.critical = n.limits.critical / whole;
    scale.silence = std::min(1.0, n.silence_days() / whole);
    // Compared before clamping, since the clamped share cannot tell a full bar from an exceeded
    // one. On the 21-day bar a silence of exactly 21 fills it unmarked, and one of 30 fills it and
    // is marked.
    scale.beyond = n.silence_days() > whole;
    return scale;
}

void write_health_page(std::FILE* out, const health_report& report, std::string_view file_name,
                       const selection& selected) {
    page_content content;
    content.title = "Link health of " + shown_argument(file_name);
    content.notes = health_notes(report, selected);
    content.table_heading = "Nodes, worst first";
    content.table_class = "health";
    content.table = health_page_table(report);
    content.style = health_style + silence_style(report);
    write_html_page(out, content);
}

files::write_outcome write_health_page_file(const std::string& path, const health_report& report,
                                            std::string_view file_name, const selection& selected) {
    return write_file_whole(platform::path_of(path), platform::file_content::text,
                            [&](std::FILE* out) {
                                write_health_page(out, report, file_name, selected);
                                return true;
                            });
}

} // namespace nethist
