// Implementation details: the archive's names are whatever bytes a DOS program left, so the
// escape decodes UTF-8 strictly itself and replaces, rather than passes on, whatever a browser or
// an XML parser would reject or read differently.
#include "page/html_text.h"

#include <cstdio>

namespace nethist {
namespace {

constexpr char32_t replacement = U'\uFFFD';

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Characters HTML5 reports as errors in the input and XML 1.0 partly forbids: the controls but
// tab and line feed (carriage return is dropped from text by both parsers, so it goes too), and
// the non-characters.
bool allowed_in_page(char32_t c) {
    if (c < 0x20) {
        return c == '\t' || c == '\n';
    }
    if (c >= 0x7F && c <= 0x9F) {
        return false;
    }
    if (c >= 0xFDD0 && c <= 0xFDEF) {
        return false;
    }
    return (c & 0xFFFE) != 0xFFFE;
}

// The length of the UTF-8 sequence that `lead` begins, its payload bits in `c` and the least
// character that length may encode; 0 for a byte that begins none.
std::size_t sequence_of(unsigned char lead, char32_t& c, char32_t& least) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        c = lead & 0x1F;
        least = 0x80;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        c = lead & 0x0F;
        least = 0x800;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        c = lead & 0x07;
        least = 0x10000;
        return 4;
    }
    return 0;
}

// Decodes one UTF-8 sequence at text[at]; returns its length, or 0 where it is not valid UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    char32_t least = 0;
    const std::size_t length = sequence_of(lead, c, least);
    if (length == 0 || text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

const char* reference_of(char32_t c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&#39;";
    default:
        return nullptr;
    }
}

} // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = decode_utf8(text, at, c);
        at += length == 0 ? 1 : length;
        if (length == 0 || !allowed_in_page(c)) {
            append_utf8(out, replacement);
        } else if (const char* reference = reference_of(c)) {
            out += reference;
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

std::string svg_number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string svg_number(std::uint64_t value) {
    return std::to_string(value);
}

} // namespace nethist
