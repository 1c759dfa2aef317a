// Text measured in columns as a terminal counts them, cut between characters and padded.
#include "text/text_width.h"

#include <gtest/gtest.h>

#include <string>

namespace nethist {
namespace {

TEST(TextWidth, WidthsCutsAndPadding) {
    const struct {
        const char* text;
        std::size_t width;
        std::size_t columns;
        const char* cut;
    } cases[] = {
        {"Corvanet", 8, 5, "Corva"},
        {"Z\u00FCrich", 6, 2, "Z\u00FC"},             // two bytes, one column
        {"\u6771\u4EAC\u30CD", 6, 5, "\u6771\u4EAC"}, // wide: never half of one
        {"\u6771\u4EAC\u30CD", 6, 6, "\u6771\u4EAC\u30CD"},
        {"a\u6771", 3, 2, "a"},
        {"e\u0301e", 2, 1, "e\u0301"},          // a combining mark goes with its letter
        {"\uFF21\uFF22", 4, 3, "\uFF21"},       // fullwidth forms
        {"\u241B]0;X\u2407", 6, 3, "\u241B]0"}, // control pictures: one column each
        {"\uAC00\uD7A3", 4, 4, "\uAC00\uD7A3"}, // Hangul syllables
        {"\u1100\u1161\u11A8x", 3, 2, "\u1100\u1161\u11A8"}, // conjoining jamo: one syllable
        {"", 0, 3, ""},
        {"a\xFF\xC3z", 4, 2, "a\xFF"}, // a byte in no sequence: one column, as U+FFFD
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_width(c.text), c.width) << c.text;
        EXPECT_EQ(cut_to_width(c.text, c.columns), c.cut) << c.text;
        const std::string fit = fitted(c.text, c.columns);
        EXPECT_EQ(text_width(fit), c.columns) << c.text;
        EXPECT_EQ(fit.substr(0, std::string(c.cut).size()), c.cut) << c.text;
    }
    EXPECT_EQ(padded("Z\u00FC", 4), "Z\u00FC  ");
    EXPECT_EQ(padded_left("Z\u00FC", 4), "  Z\u00FC");
    EXPECT_EQ(padded("\u6771\u4EAC", 3), "\u6771\u4EAC");
    EXPECT_EQ(padded("\u2400\u2401", 6), "\u2400\u2401    "); // control pictures: a column each
    EXPECT_EQ(padded_left("\u6771", 3), " \u6771");
}

} // namespace
} // namespace nethist
