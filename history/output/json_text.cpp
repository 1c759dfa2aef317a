// Escapes JSON strings, writes numbers that read back exactly and builds whole documents.
#include "output/json_text.h"

#include <charconv>
#include <cmath>

#include "output/output_text.h"
#include "text/outside_text.h"
#include "text/utf8.h"
#include "text/visible_character.h"

namespace nethist {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

char* put_unicode_escape(char* at, unsigned char byte) {
    at = put_text(at, "\\u00");
    *at++ = hex_digits[byte >> 4];
    *at++ = hex_digits[byte & 0xF];
    return at;
}

// \uXXXX, or the two of a surrogate pair for a character past U+FFFF.
char* put_character_escape(char* at, char32_t c) {
    const auto put_unit = [&at](char32_t unit) {
        at = put_text(at, "\\u");
        // Highest four bits first, so leading zeros are kept and every unit has four digits.
        for (int shift = 12; shift >= 0; shift -= 4) {
            *at++ = hex_digits[(unit >> shift) & 0xF];
        }
    };
    if (c > 0xFFFF) {
        put_unit(0xD800 + ((c - 0x10000) >> 10));
        put_unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        put_unit(c);
    }
    return at;
}

char* put_escaped_ascii(char* at, char c) {
    switch (c) {
    case '"':
        return put_text(at, "\\\"");
    case '\\':
        return put_text(at, "\\\\");
    case '\b':
        return put_text(at, "\\b");
    case '\f':
        return put_text(at, "\\f");
    case '\n':
        return put_text(at, "\\n");
    case '\r':
        return put_text(at, "\\r");
    case '\t':
        return put_text(at, "\\t");
    default:
        // Reached by DEL and by the C0 controls that have no short form.
        return put_unicode_escape(at, static_cast<unsigned char>(c));
    }
}

} // namespace

char* put_json_string(char* at, std::string_view text) {
    *at++ = '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Compared as unsigned, since a byte from 0x80 up is negative where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            *at++ = c;
            ++i;
        } else if (byte < 0x80) {
            at = put_escaped_ascii(at, c);
            ++i;
        } else {
            char32_t character = 0;
            const std::size_t length = utf8_sequence(text, i, character);
            if (length == 0) {
                at = put_unicode_escape(at, byte); // the byte as the Latin-1 character
                // One byte is passed, not a guessed length, so that a valid character right after
                // a broken sequence is still read as itself.
                ++i;
            } else if (character <= 0x9F) {
                at = put_unicode_escape(at, static_cast<unsigned char>(character)); // C1
                i += length;
            } else if (visible_character(character) != character) {
                at = put_character_escape(at, character); // invisible, or a separator
                i += length;
            } else {
                at = put_text(at, text.substr(i, length));
                i += length;
            }
        }
    }
    *at++ = '"';
    return at;
}

void append_json_string(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    // Grown to the worst case, written in place, then cut to what was used: "ab" takes 14 bytes
    // and keeps 4. `text` must not point into `out`, whose storage may move here.
    out.resize(start + json_string_room(text.size()));
    char* const first = out.data() + start;
    out.resize(start + static_cast<std::size_t>(put_json_string(first, text) - first));
}

char* put_json_number(char* at, double value) {
    if (!std::isfinite(value)) {
        return put_text(at, "null");
    }
    // put_number may fill number_room characters, and callers size their buffers by
    // json_number_room.
    static_assert(json_number_room >= number_room);
    return put_number(at, value);
}

void append_json_number(std::string& out, double value) {
    char text[json_number_room];
    out.append(text, put_json_number(text, value));
}

bool is_json_number(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t first = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - first;
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    const std::size_t whole_start = i;
    const std::size_t whole = digits();
    // At least one digit, and no leading zero before another: "0" and "-0.5" pass, "05", ".5" and
    // "-" do not.
    if (whole == 0 || (whole > 1 && text[whole_start] == '0')) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) {
            return false;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        // Leading zeros are fine here: "1e05" passes, "1e+" does not.
        if (digits() == 0) {
            return false;
        }
    }
    // Whatever is left over, as in "1.5x" or "12 ", makes the text no number.
    return i == text.size();
}

// The comma goes before the break, so a line ends with its comma and the next begins with the
// value.
void json_writer::before_value() {
    if (need_comma_) {
        out_ += ',';
    }
    end_line();
}

void json_writer::end_line() {
    if (break_due_) {
        out_ += '\n';
        break_due_ = false;
    }
}

json_writer& json_writer::begin_object() {
    before_value();
    out_ += '{';
    need_comma_ = false;
    return *this;
}

// No comma is written on closing, so none trails the last member. One flag serves every depth:
// once a nested value is closed, the next thing in the enclosing one needs a comma.
json_writer& json_writer::end_object() {
    end_line();
    out_ += '}';
    after_value();
    return *this;
}

json_writer& json_writer::begin_array() {
    before_value();
    out_ += '[';
    need_comma_ = false;
    return *this;
}

json_writer& json_writer::end_array() {
    end_line();
    out_ += ']';
    after_value();
    return *this;
}

json_writer& json_writer::key(std::string_view name) {
    before_value();
    append_json_string(out_, name);
    out_ += ':';
    // Keeps the comma from coming between the colon and the member's value, which calls
    // before_value too.
    need_comma_ = false;
    return *this;
}

json_writer& json_writer::string(std::string_view text) {
    before_value();
    append_json_string(out_, text);
    after_value();
    return *this;
}

json_writer& json_writer::number(double value) {
    before_value();
    append_json_number(out_, value);
    after_value();
    return *this;
}

json_writer& json_writer::signed_number(std::int64_t value) {
    before_value();
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room and its error code is not looked at.
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    after_value();
    return *this;
}

json_writer& json_writer::unsigned_number(std::uint64_t value) {
    before_value();
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    after_value();
    return *this;
}

json_writer& json_writer::decimal(std::string_view text) {
    before_value();
    if (is_json_number(text)) {
        out_ += text;
    } else {
        out_ += "null";
    }
    after_value();
    return *this;
}

json_writer& json_writer::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
    after_value();
    return *this;
}

json_writer& json_writer::null() {
    before_value();
    out_ += "null";
    after_value();
    return *this;
}

json_writer& json_writer::line_break() {
    // Only noted until the next write, so repeated calls give one break.
    break_due_ = true;
    return *this;
}

// Writes keys, so `w` must be inside an open object. With no files "file" is an empty string.
void archive_members(json_writer& w, std::span<const std::string> files) {
    w.key("file").string(files.empty() ? std::string() : shown_argument(files.front()));
    if (files.size() < 2) {
        return;
    }
    w.key("files").begin_array();
    for (const std::string& file : files) {
        w.string(shown_argument(file));
    }
    w.end_array();
}

} // namespace nethist
