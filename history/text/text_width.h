// The width of UTF-8 text on a terminal, in columns, and text cut and padded to columns: what
// every table and chart measures its text by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nethist {

// The columns a terminal gives the character, by Unicode's tables (unicode_tables.h): 0 for the
// characters of no width (nonspacing and enclosing marks, format characters, the medial vowels
// and final consonants of Hangul's conjoining jamo, which join the consonant before them into one
// syllable), 2 for East Asian wide and fullwidth characters, 1 for the rest.
std::size_t column_width(char32_t c);
// The columns of UTF-8 text; a byte in no well-formed sequence takes one, as U+FFFD.
std::size_t text_width(std::string_view utf8);

// The longest beginning of `utf8` that takes at most `columns` columns, cut between characters.
std::string_view cut_to_width(std::string_view utf8, std::size_t columns);
// cut_to_width, then filled with spaces on the right to exactly `columns` columns.
std::string fitted(std::string_view utf8, std::size_t columns);
// `utf8` filled with spaces on the right (padded) or the left (padded_left) to `columns`
// columns; a wider text is kept whole.
std::string padded(std::string_view utf8, std::size_t columns);
std::string padded_left(std::string_view utf8, std::size_t columns);

} // namespace nethist
