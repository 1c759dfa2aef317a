/*
 * Checks how raw strings and figures become page text, through html_escape and svg_number. Each
 * test walks a table of inputs with the exact output expected and prints the input when a row
 * fails, so another case needs only another row.
 */
#include "page/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace nethist {
namespace {

TEST(HtmlText, EscapeMakesAnyBytesSafeText) {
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
        // Twelve question marks in the table stand for four U+FFFD characters of three bytes each,
        // one for each byte of the rejected sequence, so no row can expect that text literally.
        if (expected == std::string(12, '?')) {
            expected.clear();
            for (int i = 0; i < 4; ++i) {
                expected += "\xEF\xBF\xBD";
            }
        }
        EXPECT_EQ(html_escape(c.in), expected) << c.in;
    }
}

TEST(HtmlText, NumbersKeepAtMostThreeDecimalsAndNoTrailingZeros) {
    const struct {
        double in;
        const char* out;
    } cases[] = {{12, "12"},     {0.5, "0.5"}, {-7.125, "-7.125"},        {2.0004, "2"},
                 {-0.0001, "0"}, {100, "100"}, {1e15, "1000000000000000"}};
    // A value that rounds to zero has to lose its minus sign too, as -0.0001 does, and 1e15 has to
    // come out in full digits without an exponent.
    for (const auto& c : cases) {
        EXPECT_EQ(svg_number(c.in), c.out) << c.in;
    }
}

} // namespace
} // namespace nethist
