// Decodes the archive's names from their code page to Unicode, and folds the case of their
// letters for --network.
#include "text/text_encoding.h"

#include <array>
#include <cstdint>

#include "text/normal_form.h"
#include "text/unicode_tables.h"
#include "text/utf8.h"

namespace nethist {

namespace {

// The characters of the bytes 0x80-0xFF of a code page (below 0x80 every page is ASCII).
using upper_half = std::array<char16_t, 128>;

// Indexed by the byte less 0x80, so the order of the entries is the code page itself: byte 0x81 is
// entry 1, U+00FC.
constexpr upper_half cp437_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
constexpr upper_half cp850_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};
constexpr upper_half cp866_upper = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// From entry 32 (byte 0xA0) on, each byte is its own character number, as in Latin-1. The two
// encodings differ only among the first 32 entries.
constexpr upper_half cp1252_upper = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Null means that no table is needed. For latin1 the byte is already the character number, and
// UTF-8 is decoded elsewhere. Callers settle `automatic` before they ask, since it would be read
// as latin1 here.
const upper_half* upper_half_of(text_encoding encoding) {
    switch (encoding) {
    case text_encoding::cp437:
        return &cp437_upper;
    case text_encoding::cp850:
        return &cp850_upper;
    case text_encoding::cp866:
        return &cp866_upper;
    case text_encoding::cp1252:
        return &cp1252_upper;
    case text_encoding::automatic:
    case text_encoding::latin1:
    case text_encoding::utf8:
        break;
    }
    return nullptr;
}

constexpr char32_t replacement = 0xFFFD;

void decode_utf8(std::string_view bytes, std::u32string& out) {
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = utf8_sequence(bytes, at, c);
        // The length decides, not c, which may hold part of a character after a failure. A bad
        // byte is skipped alone, so decoding resumes at the next one: C3 41 gives U+FFFD and then
        // "A".
        out += length == 0 ? replacement : c;
        at += length == 0 ? 1 : length;
    }
}

void decode_single_bytes(std::string_view bytes, const upper_half* upper, std::u32string& out) {
    for (const char b : bytes) {
        // char may be signed; without the cast the bytes from 0x80 up would be negative, pass as
        // ASCII and never reach the table.
        const auto byte = static_cast<unsigned char>(b);
        out += byte < 0x80 || upper == nullptr ? char32_t{byte} : char32_t{(*upper)[byte - 0x80]};
    }
}

char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The common case on its own, for every record of a run with --network: as long as both sides
// are ASCII, the bytes are the characters in every encoding. The result, or nothing where a byte
// of either is not ASCII before the answer is known (the byte after the prefix included).
std::optional<bool> ascii_begins_with(std::string_view bytes, std::string_view prefix) {
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (i == bytes.size()) {
            return false;
        }
        const char a = bytes[i];
        const char b = prefix[i];
        if (((static_cast<unsigned char>(a) | static_cast<unsigned char>(b)) & 0x80) != 0) {
            return std::nullopt;
        }
        if (lower_ascii(a) != lower_ascii(b)) {
            return false;
        }
    }
    // A byte past the prefix that is not ASCII may be a mark that joins its last letter ("u"
    // and a diaeresis are "ü"): the whole comparison decides.
    if (prefix.size() < bytes.size() &&
        (static_cast<unsigned char>(bytes[prefix.size()]) & 0x80) != 0) {
        return std::nullopt;
    }
    return true;
}

struct named_encoding {
    std::string_view name;
    text_encoding encoding;
};

// The names must be in small letters, since encoding_named lowers only the name it is given.
// Several names may lead to one encoding.
constexpr named_encoding encoding_table[] = {
    {"auto", text_encoding::automatic},    {"cp437", text_encoding::cp437},
    {"cp850", text_encoding::cp850},       {"cp866", text_encoding::cp866},
    {"cp1252", text_encoding::cp1252},     {"latin1", text_encoding::latin1},
    {"utf-8", text_encoding::utf8},        {"utf8", text_encoding::utf8},
    {"iso-8859-1", text_encoding::latin1},
};

} // namespace

std::optional<text_encoding> encoding_named(std::string_view name) {
    for (const named_encoding& entry : encoding_table) {
        // Equal lengths keep the index below inside both names and stop a mere beginning such as
        // "cp85" from matching.
        if (entry.name.size() != name.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            same = same && lower_ascii(name[i]) == entry.name[i];
        }
        if (same) {
            return entry.encoding;
        }
    }
    return std::nullopt;
}

std::string_view encoding_names() {
    // Written by hand, apart from encoding_table: a new encoding has to be added to both, and to
    // upper_half_of if it has a table.
    return "auto, cp437, cp850, cp866, cp1252, latin1 or utf-8";
}

bool is_ascii(std::string_view bytes) {
    for (const char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80) {
            return false;
        }
    }
    return true;
}

void decode_text(std::string_view bytes, text_encoding encoding, std::u32string& out) {
    // The choice is made once for the whole text: a single malformed byte turns all of it into
    // cp437. C3 BC is well-formed and gives one character, U+00FC; a lone 81 is not, and gives the
    // same character through cp437.
    if (encoding == text_encoding::automatic) {
        encoding = is_utf8(bytes) ? text_encoding::utf8 : text_encoding::cp437;
    }
    if (encoding == text_encoding::utf8) {
        decode_utf8(bytes, out);
    } else {
        decode_single_bytes(bytes, upper_half_of(encoding), out);
    }
}

std::u32string decoded_text(std::string_view bytes, text_encoding encoding) {
    std::u32string text;
    // No encoding yields more characters than bytes, so this room is enough.
    text.reserve(bytes.size());
    decode_text(bytes, encoding, text);
    return text;
}

// One character always gives one character, so names can be compared step by step without a
// buffer. The single exceptions stand before the ranges that would otherwise catch them.
char32_t folded_case(char32_t c) {
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    }
    // 0xD7 is the multiplication sign, which would turn into the division sign 0xF7. The range
    // ends before 0xDF, the sharp s, which is already small.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 0x20; // Latin-1 capitals
    }
    // cp437 and cp850 hold the micro sign, while a user may type the Greek letter; folding both to
    // U+03BC lets them match.
    if (c == 0xB5) {
        return 0x03BC; // micro sign: Greek mu
    }
    // Its small letter lies back in Latin-1. The even-odd rule below would make it U+0179, a
    // different letter.
    if (c == 0x0178) {
        return 0x00FF; // Y with diaeresis
    }
    if (c >= 0x0100 && c <= 0x017F) {
        // Latin Extended-A: capital and small letter side by side, the capital first: even
        // capitals up to U+0137 and from U+014A on, odd ones from U+0139 to U+0148 and U+0179 on.
        const bool odd_capitals = (c >= 0x0139 && c <= 0x0148) || c >= 0x0179;
        // By the even-odd rule U+0130 would become the dotless i and U+0138 would become U+0139.
        // The other two would come through unchanged.
        if (c == 0x0130 || c == 0x0131 || c == 0x0138 || c == 0x0149) {
            return c; // dotted capital I, dotless i, kra, n preceded by apostrophe
        }
        if (c == 0x017F) {
            return 's'; // long s
        }
        // A capital moves up by one and a small letter stays. U+0160 is even where capitals are
        // even and gives U+0161; U+0141 is odd where they are odd and gives U+0142.
        return (c % 2 == 1) == odd_capitals ? c + 1 : c;
    }
    if (c == 0x0191) {
        return 0x0192; // F with hook
    }
    // U+03A2, left out between the two ranges, is no letter: the small final sigma at U+03C2 has
    // no capital of its own.
    if ((c >= 0x0391 && c <= 0x03A1) || (c >= 0x03A3 && c <= 0x03AB)) {
        return c + 0x20; // Greek capitals
    }
    if (c == 0x03C2) {
        return 0x03C3; // final sigma
    }
    if (c >= 0x0400 && c <= 0x040F) {
        return c + 0x50; // Cyrillic capitals with marks: Ё, Є, Ї, Ў, ...
    }
    if (c >= 0x0410 && c <= 0x042F) {
        return c + 0x20; // Cyrillic capitals
    }
    return c;
}

namespace {

// The comparison of both in normalisation form C, for text beyond the characters that are their
// own normal form.
bool normal_begins_with(std::string_view bytes, text_encoding encoding, std::string_view prefix) {
    const std::u32string name = normal_form_c(decoded_text(bytes, encoding));
    const std::u32string wanted = normal_form_c(decoded_text(prefix, text_encoding::utf8));
    if (wanted.size() > name.size()) {
        return false;
    }
    for (std::size_t at = 0; at < wanted.size(); ++at) {
        if (folded_case(name[at]) != folded_case(wanted[at])) {
            return false;
        }
    }
    return true;
}

} // namespace

// Character by character when both are of characters that are their own normal form (as nearly
// every name is), else both in normalisation form C, so that a name and a prefix that show the
// same are the same ("u" and a combining diaeresis are "ü").
bool begins_with_ignoring_case(std::string_view bytes, text_encoding encoding,
                               std::string_view prefix) {
    if (const std::optional<bool> ascii = ascii_begins_with(bytes, prefix)) {
        return *ascii;
    }
    if (!is_utf8(prefix)) {
        return false;
    }
    if (encoding == text_encoding::automatic) {
        encoding = is_ascii(bytes) || is_utf8(bytes) ? text_encoding::utf8 : text_encoding::cp437;
    }
    const auto own_form = [](char32_t c) { return c < unicode_tables::normal_below; };
    std::array<char32_t, 32> name{};
    std::size_t count = 0;
    bool own = bytes.size() <= name.size();
    const upper_half* upper = upper_half_of(encoding);
    for (std::size_t at = 0; own && at < bytes.size(); ++count) {
        char32_t c = 0;
        if (encoding == text_encoding::utf8) {
            const std::size_t length = utf8_sequence(bytes, at, c);
            at += length == 0 ? 1 : length;
            c = length == 0 ? replacement : c;
        } else {
            const auto byte = static_cast<unsigned char>(bytes[at++]);
            c = byte < 0x80 || upper == nullptr ? char32_t{byte} : char32_t{(*upper)[byte - 0x80]};
        }
        name[count] = c;
        own = own_form(c);
    }
    for (std::size_t typed = 0; own && typed < prefix.size();) {
        char32_t wanted = 0;
        typed += utf8_sequence(prefix, typed, wanted);
        own = own_form(wanted);
    }
    if (!own) {
        return normal_begins_with(bytes, encoding, prefix);
    }
    std::size_t at = 0;
    for (std::size_t typed = 0; typed < prefix.size(); ++at) {
        char32_t wanted = 0;
        typed += utf8_sequence(prefix, typed, wanted);
        if (at == count || folded_case(name[at]) != folded_case(wanted)) {
            return false;
        }
    }
    return true;
}

} // namespace nethist
