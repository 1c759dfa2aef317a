// Unicode's normalisation form C: the one form of each text among those that show the same, so
// that "café" written with "é" (U+00E9) and written as "e" and a combining acute accent (U+0301,
// as some systems and converters write it) are one text.
#pragma once

#include <string>
#include <string_view>

namespace nethist {

// The canonical combining class of `c` (0 for a starter).
unsigned combining_class(char32_t c);

// `text` in normalisation form C: every character decomposed canonically, the combining marks
// after each starter put in the order of their classes, and each starter composed with the marks
// that compose with it (Hangul syllables by their arithmetic). Time in proportion to the length
// and the log of the longest run of marks.
std::u32string normal_form_c(std::u32string_view text);

} // namespace nethist
