// The columns a terminal gives a character, from Unicode's own tables (unicode_tables.h).
#pragma once

#include <cstddef>

namespace nethist {

// 0 for the characters of no width (nonspacing and enclosing marks, format characters, the
// medial vowels and final consonants of Hangul's conjoining jamo, which join the consonant
// before them into one syllable), 2 for East Asian wide and fullwidth characters, 1 for the rest.
std::size_t character_width(char32_t c);

} // namespace nethist
