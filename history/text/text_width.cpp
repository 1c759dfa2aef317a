// Measures UTF-8 text by the columns a terminal gives it, and cuts and pads it to columns.
#include "text/text_width.h"

#include <algorithm>
#include <iterator>

#include "text/utf8.h"

namespace nethist {

namespace {

struct code_range {
    char32_t first;
    char32_t last;
};

// Characters a terminal gives no column: combining marks of the common scripts, zero-width
// spaces and joiners, direction marks, variation selectors, the medial and final Hangul jamo.
constexpr code_range zero_width[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1160, 0x11FF}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters: two columns.
constexpr code_range double_width[] = {
    {0x1100, 0x115F},   {0x2329, 0x232A},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t n> bool in_ranges(const code_range (&ranges)[n], char32_t c) {
    const code_range* after = std::upper_bound(
        std::begin(ranges), std::end(ranges), c,
        [](char32_t value, const code_range& range) { return value < range.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->last;
}

// The character at `at` and the length of its sequence; a byte in no well-formed sequence is
// one character of one column, as U+FFFD shows it.
std::size_t next_character(std::string_view utf8, std::size_t at, char32_t& c) {
    const std::size_t length = utf8_sequence(utf8, at, c);
    if (length == 0) {
        c = 0xFFFD;
        return 1;
    }
    return length;
}

} // namespace

std::size_t column_width(char32_t c) {
    if (c < 0x0300) {
        return 1;
    }
    if (in_ranges(zero_width, c)) {
        return 0;
    }
    return in_ranges(double_width, c) ? 2 : 1;
}

std::size_t text_width(std::string_view utf8) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        at += next_character(utf8, at, c);
        columns += column_width(c);
    }
    return columns;
}

std::string_view cut_to_width(std::string_view utf8, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = next_character(utf8, at, c);
        used += column_width(c);
        if (used > columns) {
            return utf8.substr(0, at);
        }
        at += length;
    }
    return utf8;
}

std::string fitted(std::string_view utf8, std::size_t columns) {
    return padded(cut_to_width(utf8, columns), columns);
}

std::string padded(std::string_view utf8, std::size_t columns) {
    std::string text(utf8);
    const std::size_t width = text_width(utf8);
    if (width < columns) {
        text.append(columns - width, ' ');
    }
    return text;
}

std::string padded_left(std::string_view utf8, std::size_t columns) {
    const std::size_t width = text_width(utf8);
    if (width >= columns) {
        return std::string(utf8);
    }
    return std::string(columns - width, ' ') + std::string(utf8);
}

} // namespace nethist
