#include "page/svg_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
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

TEST(SvgChart, ChartHasABarPerGroupInProportionToItsFigures) {
    chart_spec chart{"kilobytes",
                     "K per month",
                     "K",
                     300,
                     {"1994-01", "1994-02", "<b>&\"", "x", "y"},
                     series("sent", {293, 3560, 0, 1, -7}),
                     series("received", {117, 2712, 0, 0, 12.5})};
    chart.lower.values[1].text = "3,560";
    const std::string svg = svg_bar_chart(chart);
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
    EXPECT_NE(svg.find(">8000</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find(">10000</text>"), std::string::npos) << svg;
}

TEST(SvgChart, EmptyChartStillDrawsItsAxis) {
    const std::string svg =
        svg_bar_chart({"calls", "Calls", "calls", 200, {}, {"to", "to", {}}, {"from", "from", {}}});
    EXPECT_TRUE(bars_of(svg).empty());
    EXPECT_NE(svg.find(">0</text>"), std::string::npos);
    EXPECT_NE(svg.find(">1</text>"), std::string::npos);
}

} // namespace
} // namespace nethist
