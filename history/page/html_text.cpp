// Implementation details: the archive's names are whatever bytes a DOS program left, so the
// escape reads UTF-8 strictly (utf8_sequence) and replaces, rather than passes on, whatever a
// browser or an XML parser would reject or read differently.
#include "page/html_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace nethist {
namespace {

constexpr char32_t replacement = U'\uFFFD';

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
        const std::size_t length = utf8_sequence(text, at, c);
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
