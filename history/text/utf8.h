// UTF-8, the form of every text nethist writes and of the names it reads as UTF-8: the one reader
// of its sequences, and their writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nethist {

// The length of the well-formed UTF-8 sequence at bytes[at] and its character in `c`; 0 when none
// begins there (a stray continuation byte, a sequence cut short, an overlong form, a surrogate,
// past U+10FFFF).
std::size_t utf8_sequence(std::string_view bytes, std::size_t at, char32_t& c);

// True when every byte of `bytes` is in a well-formed UTF-8 sequence.
bool is_utf8(std::string_view bytes);

// `c` appended to `out` as UTF-8.
void append_utf8(std::string& out, char32_t c);

} // namespace nethist
