// Measures UTF-8 text by the columns a terminal gives it, and cuts and pads it to columns.
#include "text/text_width.h"

#include "text/unicode_tables.h"
#include "text/utf8.h"

namespace nethist {

namespace {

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
    // Below the first combining mark every character but the soft hyphen takes a column: the
    // common case is decided without a search.
    if (c < 0x0300 && c != 0xAD) {
        return 1;
    }
    if (unicode_tables::contains(unicode_tables::zero_width, c)) {
        return 0;
    }
    return unicode_tables::contains(unicode_tables::double_width, c) ? 2 : 1;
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
