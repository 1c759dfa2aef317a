#include "page/svg_chart.h"

#include "page/html_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace nethist {
namespace {

struct bar {
    std::string title;
    double lower = 0;
    double upper = 0;
};

std::vector<bar> bars_of(const std::string& svg) {
    static const std::regex pattern(
        "<g class=\"bar\"><title>([^<]*)</title><rect class=\"[a-z]+\" x=\"[0-9.]+\" "
        "y=\"[0-9.]+\" width=\"[0-9.]+\" height=\"([0-9.]+)\"/><rect class=\"[a-z]+\" "
        "x=\"[0-9.]+\" y=\"[0-9.]+\" width=\"[0-9.]+\" height=\"([0-9.]+)\"/></g>");
    std::vector<bar> found;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back({(*it)[1], std::stod((*it)[2]), std::stod((*it)[3])});
    }
    return found;
}

chart_series series(const std::string& name, const std::vector<double>& values) {
    chart_series s{name, name, {}};
    for (const double value : values) {
        s.values.push_back({value, ""});
    }
    return s;
}

chart_spec chart_of(std::vector<std::string> groups, const std::vector<double>& sent,
                    const std::vector<double>& received) {
    chart_spec chart;
    chart.css_class = "kilobytes";
    chart.label = "K per month";
    chart.unit = "K";
    chart.groups = std::move(groups);
    chart.lower = series("sent", sent);
    chart.upper = series("received", received);
    return chart;
}

TEST(SvgChart, ChartHasABarPerGroupInProportionToItsFigures) {
    chart_spec chart = chart_of({"1994-01", "1994-02", "<b>&\"", "x", "y"}, {293, 3560, 0, 1, -7},
                                {117, 2712, 0, 0, 12.5});
    chart.lower.values[1].text = "3,560";
    const std::string svg = svg_chart(chart);
    const std::vector<bar> bars = bars_of(svg);
    ASSERT_EQ(bars.size(), 5U) << svg;
    EXPECT_EQ(bars[0].title, "1994-01: K sent 293, K received 117");
    EXPECT_EQ(bars[1].title, "1994-02: K sent 3,560, K received 2712"); // the table's text
    EXPECT_EQ(bars[4].title, "y: K sent -7, K received 12.5");
    EXPECT_EQ(bars[2].title, "&lt;b&gt;&amp;&quot;: K sent 0, K received 0");
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    const double scale = bars[1].lower / 3560;
    EXPECT_GT(scale, 0);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // A negative amount (of a damaged record) draws nothing.
        EXPECT_NEAR(bars[i].lower, std::max(0.0, chart.lower.values[i].value) * scale, 0.001) << i;
        EXPECT_NEAR(bars[i].upper, chart.upper.values[i].value * scale, 0.001) << i;
    }
    // The tallest bar stays inside the plot, under the top tick (8000 here, in steps of 2000).
    EXPECT_NE(svg.find(">8,000</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find(">10,000</text>"), std::string::npos) << svg;
}

TEST(SvgChart, EmptyChartStillDrawsItsAxis) {
    for (const chart_shape shape : {chart_shape::bars, chart_shape::areas}) {
        chart_spec chart = chart_of({}, {}, {});
        chart.shape = shape;
        const std::string svg = svg_chart(chart);
        EXPECT_TRUE(bars_of(svg).empty());
        EXPECT_EQ(svg.find("<path"), std::string::npos);
        EXPECT_NE(svg.find(">0</text>"), std::string::npos);
        EXPECT_NE(svg.find(">1</text>"), std::string::npos);
    }
}

std::vector<std::string> labels_of(const std::string& svg) {
    static const std::regex pattern(
        "<text x=\"[0-9.]+\" y=\"[0-9.]+\" text-anchor=\"(middle|end)\"( "
        "transform=\"[^\"]*\")?>([^<]*)</text>\n");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[1] == "end" && !(*it)[2].matched) {
            continue; // a tick
        }
        found.push_back((*it)[3]);
    }
    return found;
}

// Under the plot a label is cut to 20 characters, the last an ellipsis, on a character's
// boundary; the bar's title keeps it whole.
TEST(SvgChart, LongLabelsAreCutWithAnEllipsisUnderThePlotOnly) {
    const std::string e = "\xC3\xA9"; // two bytes, one character
    std::string accented;
    for (int i = 0; i < 25; ++i) {
        accented += e;
    }
    std::string nineteen_accented;
    for (int i = 0; i < 19; ++i) {
        nineteen_accented += e;
    }
    const std::string ellipsis = "\xE2\x80\xA6";
    std::string wide; // two columns each
    for (int i = 0; i < 12; ++i) {
        wide += "\xE6\x9D\xB1";
    }
    const struct {
        std::string label, shown;
    } cases[] = {
        {"00417 InterzoneBackb", "00417 InterzoneBackb"}, // 20: whole
        {"00417 InterzoneBackbo", "00417 InterzoneBack" + ellipsis},
        {accented, nineteen_accented + ellipsis},
        {wide, wide.substr(0, 9 * 3) + ellipsis}, // 24 columns: 18 of them and the ellipsis
        {"<<<<<<<<<<<<<<<<<<<<<",
         "&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;" + ellipsis},
    };
    for (const auto& c : cases) {
        const std::string svg = svg_chart(chart_of({c.label, "x"}, {1, 2}, {3, 4}));
        const std::vector<std::string> labels = labels_of(svg);
        ASSERT_EQ(labels.size(), 2U) << svg;
        EXPECT_EQ(labels[0], c.shown);
        ASSERT_EQ(bars_of(svg).size(), 2U);
        EXPECT_EQ(bars_of(svg)[0].title, html_escape(c.label) + ": K sent 1, K received 3");
    }
}

// The last group of a chart with rest_last (the others) does not set the scale: where it is
// taller than the rest it is cut at the top of the plot, marked so, and its total shown.
TEST(SvgChart, TheRestDoesNotSetTheScaleAndIsCutAtTheTop) {
    for (const double rest : {50.0, 5000.0}) {
        chart_spec chart = chart_of({"a", "b", "others"}, {100, 300, rest}, {20, 0, 10});
        chart.rest_last = true;
        const std::string svg = svg_chart(chart);
        const std::vector<bar> bars = bars_of(svg);
        ASSERT_EQ(bars.size(), 2U + (rest < 300 ? 1 : 0)) << svg; // a cut bar is drawn apart
        const double scale = bars[1].lower / 300;
        EXPECT_NEAR(bars[0].lower, 100 * scale, 0.001);
        EXPECT_NEAR(bars[0].upper, 20 * scale, 0.001);
        // The top tick is that of the groups named: 300 in steps of 100.
        EXPECT_NE(svg.find(">300</text>"), std::string::npos) << svg;
        EXPECT_EQ(svg.find(">400</text>"), std::string::npos) << svg;
        const bool cut = rest > 300;
        EXPECT_EQ(
            svg.find("<g class=\"bar cut\"><title>others: K sent 5000, K received 10</title>") !=
                std::string::npos,
            cut)
            << svg;
        EXPECT_EQ(svg.find("text-anchor=\"end\">5,010 K</text>") != std::string::npos, cut) << svg;
        EXPECT_EQ(svg.find("<path class=\"break\"") != std::string::npos, cut) << svg;
        if (cut) {
            // Both parts of the cut bar, in the shares of their figures, fill the plot.
            static const std::regex parts("<g class=\"bar cut\"><title>[^<]*</title><rect "
                                          "[^>]* height=\"([0-9.]+)\"/><rect [^>]* "
                                          "height=\"([0-9.]+)\"/>");
            std::smatch found;
            ASSERT_TRUE(std::regex_search(svg, found, parts)) << svg;
            const double lower = std::stod(found[1]);
            const double upper = std::stod(found[2]);
            EXPECT_NEAR(lower + upper, 300 * scale, 0.002);
            EXPECT_NEAR(upper / (lower + upper), 10.0 / 5010, 0.0001);
        }
    }
    // Without rest_last every group sets the scale and nothing is cut.
    const std::string svg = svg_chart(chart_of({"a", "b", "c"}, {100, 300, 5000}, {20, 0, 10}));
    EXPECT_EQ(svg.find("cut"), std::string::npos);
    EXPECT_EQ(bars_of(svg).size(), 3U);
}

std::vector<double> heights_along(const std::string& path) {
    // "M x,base Lx,y Lx,y ... Lx,base Z": the heights of the points between the ends.
    static const std::regex point(" L[0-9.]+,([0-9.]+)");
    std::vector<double> ys;
    for (auto it = std::sregex_iterator(path.begin(), path.end(), point);
         it != std::sregex_iterator(); ++it) {
        ys.push_back(std::stod((*it)[1]));
    }
    return ys;
}

// A long run of groups as two stacked areas: a point per group with the heights of its bar, a
// title per slot, and labels spaced so that none overlaps the next.
TEST(SvgChart, AreasHaveAPointPerGroupInProportionToItsFigures) {
    std::vector<std::string> groups;
    std::vector<double> sent;
    std::vector<double> received;
    for (int i = 0; i < 200; ++i) {
        groups.push_back("1994-03-" + std::to_string(10 + i));
        sent.push_back(i % 7 == 0 ? 0 : 10 * (i % 13));
        received.push_back(i % 5);
    }
    chart_spec chart = chart_of(groups, sent, received);
    chart.shape = chart_shape::areas;
    const std::string svg = svg_chart(chart);
    EXPECT_TRUE(bars_of(svg).empty());
    static const std::regex path("<path class=\"(sent|received) area\" d=\"([^\"]*)\"/>");
    std::smatch lower;
    ASSERT_TRUE(std::regex_search(svg, lower, path)) << svg;
    EXPECT_EQ(lower[1], "sent");
    const std::vector<double> ys = heights_along(lower[2]);
    ASSERT_EQ(ys.size(), groups.size() + 1); // the last goes back down to the axis
    const double baseline = ys.back();
    const double scale = (baseline - ys[12]) / sent[12];
    EXPECT_GT(scale, 0);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_NEAR(baseline - ys[i], sent[i] * scale, 0.002) << i;
    }
    std::size_t points = 0;
    for (std::size_t at = 0; (at = svg.find("<g class=\"point\"><title>", at)) != std::string::npos;
         ++at) {
        ++points;
    }
    EXPECT_EQ(points, groups.size());
    EXPECT_NE(svg.find("<g class=\"point\"><title>1994-03-22: K sent 120, K received 2</title>"),
              std::string::npos);
    const std::vector<std::string> labels = labels_of(svg);
    ASSERT_GE(labels.size(), 5U);
    EXPECT_LE(labels.size() * 10 * 7, 720U); // ten characters of about 7 units each
    EXPECT_EQ(labels[0], groups[0]);
    EXPECT_EQ(svg.find("rotate("), std::string::npos);
}

// The y axis holds its widest tick label at either size, for any figure up to what the ticks
// count (a digit or a comma of a 12-unit text under 8 and 4 units), grouped by thousands.
TEST(SvgChart, TheAxisIsAsWideAsItsWidestTick) {
    for (const chart_size& size : {wide_chart, narrow_chart}) {
        for (const double figure : {5.0, 40000000.0, 250000000.0, 1.4e13, 1e18, 1e30}) {
            const std::string svg = svg_chart(chart_of({"a", "b"}, {figure, 1}, {figure, 1}), size);
            static const std::regex tick("<text x=\"([0-9.]+)\" y=\"[0-9.]+\" "
                                         "text-anchor=\"end\">([0-9,]+)</text>\n");
            const double em = size.font / 12;
            std::size_t ticks = 0;
            for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick);
                 it != std::sregex_iterator(); ++it, ++ticks) {
                const std::string text = (*it)[2];
                const auto commas = static_cast<double>(std::count(text.begin(), text.end(), ','));
                const double reach = (static_cast<double>(text.size()) - commas) * 8 + commas * 4;
                EXPECT_GE(std::stod((*it)[1]), reach * em) << text << " " << size.name;
                EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]{1,3}(,[0-9]{3})*"))) << text;
            }
            EXPECT_GE(ticks, 2U) << svg;
        }
    }
}

// The narrow chart: its own width, larger text, labels cut to fewer columns, ids of its own; a
// screen reader reads the chart's title and a description of it.
TEST(SvgChart, EachSizeHasItsTitleAndDescription) {
    chart_spec chart = chart_of({"00417 InterzoneBackbo", "x"}, {1200, 2}, {3, 4});
    const std::string wide = svg_chart(chart, wide_chart);
    const std::string narrow = svg_chart(chart, narrow_chart);
    EXPECT_EQ(wide.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"kilobytes wide\" "
                         "viewBox=\"0 0 800 ",
                         0),
              0U)
        << wide;
    EXPECT_EQ(narrow.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"kilobytes narrow\" "
                           "viewBox=\"0 0 360 ",
                           0),
              0U)
        << narrow;
    EXPECT_NE(
        narrow.find(" font-size=\"15\" role=\"img\" aria-labelledby=\"kilobytes-narrow-title\" "
                    "aria-describedby=\"kilobytes-narrow-desc\">\n<title "
                    "id=\"kilobytes-narrow-title\">K per month</title>\n<desc "
                    "id=\"kilobytes-narrow-desc\">2 bars of the K sent with the K received "
                    "stacked on them, on an axis from 0 to 1,500 K; the largest is 00417 "
                    "InterzoneBackbo: K sent 1200, K received 3. The table under the charts "
                    "holds every figure.</desc>\n"),
        std::string::npos)
        << narrow;
    EXPECT_EQ(labels_of(wide)[0], "00417 InterzoneBack\xE2\x80\xA6");
    EXPECT_EQ(labels_of(narrow)[0], "00417 Inter\xE2\x80\xA6");
}

} // namespace
} // namespace nethist
