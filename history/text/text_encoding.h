// The archive's text as Unicode: the network names are bytes that the node's software wrote in its
// machine's code page (437 on a US machine, 850 in Western Europe, 866 in Russia, on newer hosts
// sometimes UTF-8), read here as characters.
//
// Every byte of a single-byte code page is one character. The bytes 0x00-0x1F and 0x7F are the
// control characters of ASCII in every page (DOS showed graphics for them, but in a name they are
// control bytes). In cp1252 the five bytes no character is assigned to (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) are read as the C1 control characters of the same numbers. In UTF-8 a byte that begins no
// well-formed sequence (an overlong form, a surrogate, beyond U+10FFFF, cut short) is U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nethist {

enum class text_encoding {
    automatic, // a name that is well-formed UTF-8 is UTF-8 (plain ASCII is both), any other cp437
    cp437,
    cp850,
    cp866,
    cp1252,
    latin1, // ISO 8859-1
    utf8,
};

// "auto", "cp437", "cp850", "cp866", "cp1252", "latin1", "utf-8"; nothing for another name. The
// names are matched ignoring the case of letters, and "utf8", "iso-8859-1" are taken too.
std::optional<text_encoding> encoding_named(std::string_view name);
// The names encoding_named takes, for messages: "auto, cp437, ..., utf-8".
std::string_view encoding_names();

// True when every byte is below 0x80: the same text in every encoding.
bool is_ascii(std::string_view bytes);

// The characters of `bytes` read in `encoding`, appended to `out`.
void decode_text(std::string_view bytes, text_encoding encoding, std::u32string& out);
std::u32string decoded_text(std::string_view bytes, text_encoding encoding);

// The character for which case is ignored: the small letter of a capital one (Ü to ü, Д to д,
// Σ to σ, final ς to σ, µ to μ), for the letters of every supported code page; any other
// character is itself.
char32_t folded_case(char32_t c);

// True when the characters of `bytes` read in `encoding` begin with those of `prefix`, UTF-8 as
// the user typed it, ignoring case as folded_case does. A byte of `prefix` in no well-formed
// sequence matches nothing.
bool begins_with_ignoring_case(std::string_view bytes, text_encoding encoding,
                               std::string_view prefix);

} // namespace nethist
