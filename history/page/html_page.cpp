// The HTML page is written as polyglot markup, HTML5 that is also well-formed XML:
//
//   <!DOCTYPE html>, <html> in the XHTML namespace, void elements closed with "/>", no other
//   element self-closed outside the SVG, no named character references but the XML ones
//   (and &#39;), and a style sheet free of '<' and '&'.
//
// Charts are plain SVG in user units on a fixed width (the page scales them with CSS): a y axis
// with round ticks, one stacked bar per group, the labels under the bars (turned and thinned out
// when they would overlap) and a legend. Colours come from CSS classes, so that the light and
// dark schemes and the print styles change them in one place.
#include "page/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace nethist {
namespace {

constexpr char32_t replacement = U'\uFFFD';

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Characters HTML5 reports as errors in the input and XML 1.0 partly forbids: the controls but
// tab, line feed and carriage return... of which carriage return is dropped from text by both,
// so it goes too, and the non-characters.
bool allowed_in_page(char32_t c) {
    if (c < 0x20) {
        return c == '\t' || c == '\n';
    }
    if (c >= 0x7F && c <= 0x9F) {
        return false;
    }
    if (c >= 0xFDD0 && c <= 0xFDEF) {
        return false;
    }
    return (c & 0xFFFE) != 0xFFFE;
}

// Decodes one UTF-8 sequence at text[at]; returns its length, or 0 where it is not valid UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

double drawn(const page_figure& figure) {
    return figure.value > 0 ? figure.value : 0; // NaN too
}

std::string figure_text(const page_figure& figure) {
    return figure.text.empty() ? number(figure.value) : figure.text;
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

// Geometry of every chart, in SVG user units.
constexpr double chart_width = 800;
constexpr double axis_margin = 64; // room for the tick labels left of the plot
constexpr double margin_right = 16;
constexpr double margin_top = 36;
constexpr double label_char_width = 7; // of the 12-unit labels, about

const char* const style_sheet = R"(:root {
  color-scheme: light dark;
  --fg: #1c2126; --bg: #ffffff; --muted: #56606b; --grid: #dde2e7; --rule: #c9d0d7;
  --stripe: #f4f6f8;
  --sent: #2f6db5; --received: #e0881d; --to: #2e8b57; --from: #8a58c4;
}
@media (prefers-color-scheme: dark) {
  :root {
    --fg: #e4e8ec; --bg: #16191d; --muted: #9ba5af; --grid: #363d45; --rule: #414a54;
    --stripe: #1e2227;
    --sent: #6ea8ea; --received: #f3aa52; --to: #5dc58c; --from: #b693e8;
  }
}
body {
  margin: 1.5rem auto; padding: 0 1rem; max-width: 62rem;
  font: 15px/1.45 system-ui, sans-serif; color: var(--fg); background: var(--bg);
}
h1 { font-size: 1.45rem; margin: 0 0 0.3rem; }
h2 { font-size: 1.1rem; margin: 1.6rem 0 0.4rem; }
p.note { margin: 0.1rem 0; color: var(--muted); }
svg { display: block; width: 100%; height: auto; }
svg text { fill: var(--muted); font-size: 12px; font-family: system-ui, sans-serif; }
svg .axis { stroke: var(--fg); stroke-width: 1; }
svg .grid { stroke: var(--grid); stroke-width: 1; }
.sent { fill: var(--sent); }
.received { fill: var(--received); }
.to { fill: var(--to); }
.from { fill: var(--from); }
g.bar:hover rect { opacity: 0.75; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: 0.2rem 0.6rem; border-bottom: 1px solid var(--rule); white-space: nowrap; }
th { text-align: left; }
tr.groups th { text-align: center; border-bottom: none; color: var(--muted); }
.n { text-align: right; }
tbody tr:nth-child(even) { background: var(--stripe); }
tfoot td { font-weight: bold; border-top: 2px solid var(--fg); }
@media print {
  :root {
    --fg: #000000; --bg: #ffffff; --muted: #333333; --grid: #cccccc; --rule: #999999;
    --stripe: #f0f0f0;
    --sent: #2f6db5; --received: #e0881d; --to: #2e8b57; --from: #8a58c4;
  }
  body { margin: 0; max-width: none; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  section, table, tr { break-inside: avoid; }
  g.bar:hover rect { opacity: 1; }
}
)";

void open_svg_text(std::string& out, double x, double y, const char* anchor) {
    out += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\">";
}

void write_legend(std::string& out, const chart_spec& chart, double margin_left) {
    // Right to left, so that the legend ends at the plot's right edge: swatch, gap, text.
    double right = chart_width - margin_right;
    for (const chart_series* series : {&chart.upper, &chart.lower}) {
        const std::string text = chart.unit + " " + series->name;
        const double text_x = right - static_cast<double>(text.size()) * label_char_width;
        out += "<rect class=\"" + html_escape(series->css_class) + "\" x=\"" + number(text_x - 18) +
               "\" y=\"8\" width=\"12\" height=\"12\"/>";
        open_svg_text(out, text_x, 18, "start");
        out += html_escape(text) + "</text>";
        right = text_x - 18 - 16;
    }
    open_svg_text(out, margin_left - 8, 18, "end");
    out += html_escape(chart.unit) + "</text>";
}

} // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = decode_utf8(text, at, c);
        at += length == 0 ? 1 : length;
        if (length == 0 || !allowed_in_page(c)) {
            append_utf8(out, replacement);
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            append_utf8(out, c);
        }
    }
    return out;
}

std::string svg_bar_chart(const chart_spec& chart) {
    const std::size_t count = chart.groups.size();
    auto figure = [](const chart_series& series, std::size_t i) {
        return i < series.values.size() ? series.values[i] : page_figure{};
    };
    double largest_value = 0;
    std::size_t longest_label = 0;
    for (std::size_t i = 0; i < count; ++i) {
        largest_value =
            std::max(largest_value, drawn(figure(chart.lower, i)) + drawn(figure(chart.upper, i)));
        longest_label = std::max(longest_label, chart.groups[i].size());
    }
    // Ticks are whole numbers; past what they can count the chart stops at that.
    const auto largest = static_cast<std::uint64_t>(std::min(std::ceil(largest_value), 1e18));
    const std::uint64_t step = tick_step(largest);
    const std::uint64_t top =
        std::max<std::uint64_t>(1, largest / step + (largest % step != 0 ? 1 : 0)) * step;

    const auto slots = static_cast<double>(std::max<std::size_t>(count, 1));
    // Labels that do not fit under their bar are turned and, where even that would overlap,
    // only every so many is shown (every bar keeps its figures in its title). A turned label
    // reaches left of its bar by half its length: the first one must stay on the chart.
    const bool turned = static_cast<double>(longest_label) * label_char_width >
                        (chart_width - axis_margin - margin_right) / slots - 4;
    const double turned_reach =
        std::min<double>(static_cast<double>(longest_label), 20) * label_char_width * 0.5 + 8;
    const double margin_left = turned ? std::max(axis_margin, turned_reach) : axis_margin;
    const double plot_width = chart_width - margin_left - margin_right;
    const double slot = plot_width / slots;
    const std::size_t label_every =
        turned ? static_cast<std::size_t>(std::max(1.0, 16.0 / slot + 0.999)) : 1;
    // A label turned by 60 degrees reaches down by sin 60 of its length, plus its own height.
    constexpr double plain_margin_bottom = 30;
    const double margin_bottom =
        turned ? 24 + std::min<double>(static_cast<double>(longest_label), 20) * 7.5 * 0.87
               : plain_margin_bottom;
    // chart.height holds the plot with plain labels; turned ones add their room below it.
    const double plot_height =
        std::max<double>(60, chart.height - margin_top - plain_margin_bottom);
    const double height = margin_top + plot_height + margin_bottom;
    const double baseline = margin_top + plot_height;
    const double scale = plot_height / static_cast<double>(top);

    std::string out;
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + html_escape(chart.css_class) +
           "\" viewBox=\"0 0 " + number(chart_width) + " " + number(height) + "\" role=\"img\"" +
           " aria-label=\"" + html_escape(chart.label) + "\">\n";
    out += "<title>" + html_escape(chart.label) + "</title>\n";
    write_legend(out, chart, margin_left);
    out += "\n";

    for (std::uint64_t tick = 0; tick <= top; tick += step) {
        const double y = baseline - static_cast<double>(tick) * scale;
        if (tick > 0) {
            out += "<line class=\"grid\" x1=\"" + number(margin_left) + "\" y1=\"" + number(y) +
                   "\" x2=\"" + number(chart_width - margin_right) + "\" y2=\"" + number(y) +
                   "\"/>";
        }
        open_svg_text(out, margin_left - 6, y + 4, "end");
        out += number(tick) + "</text>\n";
    }

    for (std::size_t i = 0; i < count; ++i) {
        const page_figure lower = figure(chart.lower, i);
        const page_figure upper = figure(chart.upper, i);
        const double bar_width = std::min(slot * 0.7, 60.0);
        const double x = margin_left + static_cast<double>(i) * slot + (slot - bar_width) / 2;
        // Heights in proportion to the figures; only a value past what the ticks count is cut.
        const double lower_height = std::min(drawn(lower), static_cast<double>(top)) * scale;
        const double upper_height =
            std::min(drawn(upper), std::max(0.0, static_cast<double>(top) - drawn(lower))) * scale;
        // "Corvanet: K sent 4871, K received 4254": the legend's words, then the figure.
        const std::string title = chart.groups[i] + ": " + chart.unit + " " + chart.lower.name +
                                  " " + figure_text(lower) + ", " + chart.unit + " " +
                                  chart.upper.name + " " + figure_text(upper);
        out += "<g class=\"bar\"><title>" + html_escape(title) + "</title>";
        out += "<rect class=\"" + html_escape(chart.lower.css_class) + "\" x=\"" + number(x) +
               "\" y=\"" + number(baseline - lower_height) + "\" width=\"" + number(bar_width) +
               "\" height=\"" + number(lower_height) + "\"/>";
        out += "<rect class=\"" + html_escape(chart.upper.css_class) + "\" x=\"" + number(x) +
               "\" y=\"" + number(baseline - lower_height - upper_height) + "\" width=\"" +
               number(bar_width) + "\" height=\"" + number(upper_height) + "\"/></g>\n";
        if (i % label_every != 0) {
            continue;
        }
        const double label_x = margin_left + (static_cast<double>(i) + 0.5) * slot;
        if (turned) {
            out += "<text x=\"" + number(label_x + 4) + "\" y=\"" + number(baseline + 12) +
                   "\" text-anchor=\"end\" transform=\"rotate(-60 " + number(label_x + 4) + " " +
                   number(baseline + 12) + ")\">";
        } else {
            open_svg_text(out, label_x, baseline + 18, "middle");
        }
        out += html_escape(chart.groups[i]) + "</text>\n";
    }

    out += "<line class=\"axis\" x1=\"" + number(margin_left) + "\" y1=\"" + number(margin_top) +
           "\" x2=\"" + number(margin_left) + "\" y2=\"" + number(baseline) + "\"/>";
    out += "<line class=\"axis\" x1=\"" + number(margin_left) + "\" y1=\"" + number(baseline) +
           "\" x2=\"" + number(chart_width - margin_right) + "\" y2=\"" + number(baseline) +
           "\"/>\n";
    out += "</svg>\n";
    return out;
}

std::string html_page(const page_content& content) {
    chart_spec kilobytes{"kilobytes",
                         "Kilobytes sent and received per " + content.group_noun,
                         "K",
                         300,
                         {},
                         {"sent", "sent", {}},
                         {"received", "received", {}}};
    chart_spec calls{"calls",
                     "Calls to and from per " + content.group_noun,
                     "calls",
                     200,
                     {},
                     {"to", "to", {}},
                     {"from", "from", {}}};
    for (const page_group& group : content.groups) {
        kilobytes.groups.push_back(group.label);
        kilobytes.lower.values.push_back(group.kilobytes_sent);
        kilobytes.upper.values.push_back(group.kilobytes_received);
        calls.groups.push_back(group.label);
        calls.lower.values.push_back(group.calls_to);
        calls.upper.values.push_back(group.calls_from);
    }

    std::string out;
    out += "<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n"
           "<head>\n"
           "<meta charset=\"utf-8\"/>\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
           "<meta name=\"color-scheme\" content=\"light dark\"/>\n"
           "<meta name=\"generator\" content=\"nethist\"/>\n";
    out += "<title>" + html_escape(content.title) + "</title>\n";
    out += "<style>\n";
    out += style_sheet;
    out += "</style>\n</head>\n<body>\n<header>\n";
    out += "<h1>" + html_escape(content.title) + "</h1>\n";
    for (const std::string& note : content.notes) {
        out += "<p class=\"note\">" + html_escape(note) + "</p>\n";
    }
    out += "</header>\n<main>\n";

    out += "<section class=\"kilobytes\">\n<h2>" + html_escape(kilobytes.label) + "</h2>\n";
    out += svg_bar_chart(kilobytes);
    out += "</section>\n<section class=\"calls\">\n<h2>" + html_escape(calls.label) + "</h2>\n";
    out += svg_bar_chart(calls);
    out += "</section>\n";

    const page_table& table = content.table;
    auto cell = [&](const char* tag, std::size_t column, const std::string& text) {
        const bool numeric = column < table.columns.size() && table.columns[column].numeric;
        out += std::string("<") + tag + (numeric ? " class=\"n\"" : "") + ">" + html_escape(text) +
               "</" + tag + ">";
    };
    out += "<section class=\"summary\">\n<h2>Summary</h2>\n<table>\n<thead>\n";
    if (!table.column_groups.empty()) {
        out += "<tr class=\"groups\">";
        for (const page_column_group& group : table.column_groups) {
            out += "<th colspan=\"" + number(static_cast<std::uint64_t>(group.span)) + "\">" +
                   html_escape(group.heading) + "</th>";
        }
        out += "</tr>\n";
    }
    out += "<tr>";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        cell("th", i, table.columns[i].heading);
    }
    out += "</tr>\n</thead>\n<tbody>\n";
    for (const std::vector<std::string>& row : table.rows) {
        out += "<tr>";
        for (std::size_t i = 0; i < row.size(); ++i) {
            cell("td", i, row[i]);
        }
        out += "</tr>\n";
    }
    out += "</tbody>\n";
    if (!table.totals.empty()) {
        out += "<tfoot>\n<tr>";
        for (std::size_t i = 0; i < table.totals.size(); ++i) {
            cell("td", i, table.totals[i]);
        }
        out += "</tr>\n</tfoot>\n";
    }
    out += "</table>\n</section>\n</main>\n</body>\n</html>\n";
    return out;
}

} // namespace nethist
