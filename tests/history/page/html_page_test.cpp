#include "page/html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace nethist {
namespace {

TEST(HtmlPage, EscapeMakesAnyBytesSafeText) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Corvanet", "Corvanet"},
        {"<b>&\"", "&lt;b&gt;&amp;&quot;"},
        {"it's <script>", "it&#39;s &lt;script&gt;"},
        {"Caf\xC3\xA9 \xE2\x96\x88", "Caf\xC3\xA9 \xE2\x96\x88"}, // UTF-8 stays
        {"a\tb", "a\tb"},
        {"\x01z\x7F\r", "\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD"}, // controls
        {"\xE9t\xE9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},               // not UTF-8: a DOS code page
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"x\xE2\x96", "x\xEF\xBF\xBD\xEF\xBF\xBD"},               // cut short at the end
        {"\xEF\xBF\xBE\xC2\x85", "\xEF\xBF\xBD\xEF\xBF\xBD"},     // U+FFFE, U+0085
        {"\xF4\x90\x80\x80", std::string(12, '?')},               // past U+10FFFF
    };
    for (const auto& c : cases) {
        std::string expected = c.out;
        if (expected == std::string(12, '?')) {
            expected.clear();
            for (int i = 0; i < 4; ++i) {
                expected += "\xEF\xBF\xBD";
            }
        }
        EXPECT_EQ(html_escape(c.in), expected) << c.in;
    }
}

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

TEST(HtmlPage, ChartHasABarPerGroupInProportionToItsFigures) {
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

TEST(HtmlPage, EmptyChartStillDrawsItsAxis) {
    const std::string svg =
        svg_bar_chart({"calls", "Calls", "calls", 200, {}, {"to", "to", {}}, {"from", "from", {}}});
    EXPECT_TRUE(bars_of(svg).empty());
    EXPECT_NE(svg.find(">0</text>"), std::string::npos);
    EXPECT_NE(svg.find(">1</text>"), std::string::npos);
}

TEST(HtmlPage, PageHoldsEverythingItselfAndEscapesTheArchiveText) {
    page_content content;
    content.title = "Traffic by network";
    content.notes = {"Period: 1994-03-14 to 1994-03-16", "Selection: network <b>&\""};
    content.group_noun = "network";
    content.groups = {{"Corvanet", {3853, ""}, {2829, ""}, {5, ""}, {2, ""}},
                      {"<b>&\"", {10, ""}, {0, ""}, {1, ""}, {0, ""}}};
    content.table.columns = {{"Network", false}, {"K-Sent", true}};
    content.table.rows = {{"Corvanet", "3853"}, {"<b>&\"", "10"}};
    content.table.totals = {"Total", "3863"};
    const std::string page = html_page(content);

    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"", 0), 0U);
    EXPECT_EQ(page.back(), '\n');
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<b>"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    EXPECT_NE(page.find("<td>&lt;b&gt;&amp;&quot;</td><td class=\"n\">10</td>"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"note\">Selection: network &lt;b&gt;&amp;&quot;</p>"),
              std::string::npos);
    EXPECT_NE(page.find("<tfoot>\n<tr><td>Total</td><td class=\"n\">3863</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("prefers-color-scheme: dark"), std::string::npos);
    EXPECT_NE(page.find("@media print"), std::string::npos);
    EXPECT_EQ(bars_of(page).size(), 4U); // two charts of two bars
}

} // namespace
} // namespace nethist
