#include "output/bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace nethist {
namespace {

// Length of a drawn bar in eighths of a cell, and its width in cells, read back from its
// characters: a full block or a medium shade is eight eighths, U+2589..U+258F seven to one.
struct measured {
    std::uint64_t eighths = 0;
    std::uint64_t cells = 0;
};

measured measure_unicode(std::string_view bar) {
    measured m;
    for (std::size_t at = 0; at + 3 <= bar.size(); at += 3) {
        EXPECT_EQ(bar.substr(at, 2), "\xE2\x96");
        const auto last = static_cast<unsigned char>(bar[at + 2]);
        m.eighths += last == 0x88 || last == 0x92 ? 8 : 0x90 - last;
        ++m.cells;
    }
    EXPECT_EQ(bar.size() % 3, 0U);
    return m;
}

TEST(Bars, DrawnInBothCharsets) {
    const struct {
        double sent, received, largest;
        int width;
        const char* unicode;
        const char* ascii;
    } cases[] = {
        // The largest row fills the column; the split shows.
        {600, 400, 1000, 10, "██████▒▒▒▒", "######===="},
        {1000, 0, 1000, 4, "████", "####"},
        {0, 1000, 1000, 4, "▒▒▒▒", "===="},
        // No traffic, or a table without any, draws nothing.
        {0, 0, 1000, 10, "", ""},
        {0, 0, 0, 10, "", ""},
        {5, 5, 10, 0, "", ""},
        // Eighths end a bar: 13 of 80 eighths is a cell and five eighths.
        {13, 0, 80, 10, "█▋", "##"},
        {0, 13, 80, 10, "▒▋", "=="},
        {1, 0, 80, 10, "▏", "#"},
        {7, 0, 80, 10, "▉", "#"},
        // Halves round up, in eighths as in cells: 2.5 cells of sent become 3.
        {20, 20, 80, 10, "███▒▒", "###=="},
        {3, 0, 160, 10, "▎", "#"},
        // Any traffic shows as at least the smallest unit.
        {1, 0, 1000000, 10, "▏", "#"},
        {0, 1, 1000000, 10, "▏", "="},
        // A negative or unreadable amount counts as none.
        {-50, 40, 80, 10, "▒▒▒▒▒", "====="},
        {std::nan(""), 0, 80, 10, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.sent << "+" << c.received << " of " << c.largest << " in " << c.width);
        EXPECT_EQ(draw_bar(c.sent, c.received, c.largest, c.width, bar_charset::unicode),
                  c.unicode);
        EXPECT_EQ(draw_bar(c.sent, c.received, c.largest, c.width, bar_charset::ascii), c.ascii);
    }
}

TEST(Bars, UnitsRoundToNearestHalvesUpAndKeepAnyTraffic) {
    const struct {
        double value, largest;
        std::uint64_t units, expected;
    } cases[] = {
        {0, 10, 80, 0},    {10, 10, 80, 80}, {1, 160, 80, 1},          {3, 160, 80, 2},
        {5, 160, 80, 3},   {4, 160, 80, 2},  {1, 1000, 8, 1},          {999, 1000, 8, 8},
        {500, 1000, 8, 4}, {5, 0, 8, 0},     {1e300, 2e300, 640, 320}, {2, 1, 8, 8},
        {-1, 10, 8, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bar_units(c.value, c.largest, c.units), c.expected)
            << c.value << " of " << c.largest << " in " << c.units;
    }
}

// Over every row size of a table, both charsets draw exactly the rounded length, never more
// than the column, and never a shorter bar for a larger row.
TEST(Bars, EveryLengthIsTheRoundedShareOfTheColumn) {
    for (const int width : {1, 7, 24}) {
        const int largest = 997;
        std::uint64_t previous_eighths = 0;
        std::uint64_t previous_cells = 0;
        for (int total = 0; total <= largest; ++total) {
            const int sent = total / 3;
            const measured m =
                measure_unicode(draw_bar(sent, total - sent, largest, width, bar_charset::unicode));
            const std::string ascii =
                draw_bar(sent, total - sent, largest, width, bar_charset::ascii);
            ASSERT_EQ(m.eighths, bar_units(total, largest, 8 * width)) << total;
            ASSERT_EQ(ascii.size(), bar_units(total, largest, width)) << total;
            ASSERT_LE(m.cells, static_cast<std::uint64_t>(width));
            ASSERT_GE(m.eighths, previous_eighths);
            ASSERT_GE(ascii.size(), previous_cells);
            const auto hashes =
                static_cast<std::size_t>(std::count(ascii.begin(), ascii.end(), '#'));
            ASSERT_EQ(ascii, std::string(hashes, '#') + std::string(ascii.size() - hashes, '='));
            previous_eighths = m.eighths;
            previous_cells = ascii.size();
        }
        EXPECT_EQ(previous_eighths, 8U * width);
        EXPECT_EQ(previous_cells, static_cast<std::uint64_t>(width));
    }
}

TEST(Bars, LegendNamesBothCharacters) {
    EXPECT_EQ(bar_legend(bar_charset::ascii), "Bars: # K sent, = K received\n");
    EXPECT_EQ(bar_legend(bar_charset::unicode),
              "Bars: █ K sent, ▒ K received, ▏ to ▉ eighths of a cell\n");
}

} // namespace
} // namespace nethist
