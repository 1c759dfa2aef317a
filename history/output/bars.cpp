// Every length comes from bar_units, with the one rounding, so that equal figures always give
// equal bars and the largest row exactly fills the column.
#include "output/bars.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "text/utf8.h"

namespace nethist {
namespace {

constexpr std::string_view full_block = "\xE2\x96\x88";   // U+2588
constexpr std::string_view medium_shade = "\xE2\x96\x92"; // U+2592

// The left block of eighths/8 of a cell, for eighths 1..7: U+258F is one eighth, U+2589 seven.
std::string left_eighths(std::uint64_t eighths) {
    std::string block;
    append_utf8(block, U'\u2590' - static_cast<char32_t>(eighths));
    return block;
}

void append(std::string& out, std::string_view text, std::uint64_t times) {
    for (std::uint64_t i = 0; i < times; ++i) {
        out += text;
    }
}

} // namespace

std::uint64_t bar_units(double value, double largest, std::uint64_t units) {
    // Written so that NaN fails the tests too.
    if (!(value > 0) || !(largest > 0) || units == 0) {
        return 0;
    }
    const double scaled = std::floor(value * static_cast<double>(units) / largest + 0.5);
    if (!(scaled < static_cast<double>(units))) {
        return units;
    }
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(scaled));
}

std::string draw_bar(double sent, double received, double largest, int width, bar_charset charset) {
    std::string out;
    if (width <= 0) {
        return out;
    }
    const auto cells = static_cast<std::uint64_t>(width);
    const double total = std::max(sent, 0.0) + std::max(received, 0.0);
    if (charset == bar_charset::ascii) {
        const std::uint64_t length = bar_units(total, largest, cells);
        const std::uint64_t sent_cells = std::min(bar_units(sent, largest, cells), length);
        out.append(sent_cells, '#');
        out.append(length - sent_cells, '=');
        return out;
    }
    const std::uint64_t eighths = bar_units(total, largest, cells * 8);
    const std::uint64_t whole = eighths / 8;
    const std::uint64_t sent_cells = std::min(bar_units(sent, largest, cells), whole);
    append(out, full_block, sent_cells);
    append(out, medium_shade, whole - sent_cells);
    if (eighths % 8 != 0) {
        out += left_eighths(eighths % 8);
    }
    return out;
}

std::string bar_legend(bar_charset charset) {
    if (charset == bar_charset::ascii) {
        return "Bars: # K sent, = K received\n";
    }
    return std::string("Bars: ")
        .append(full_block)
        .append(" K sent, ")
        .append(medium_shade)
        .append(" K received, ")
        .append(left_eighths(1))
        .append(" to ")
        .append(left_eighths(7))
        .append(" eighths of a cell\n");
}

} // namespace nethist
