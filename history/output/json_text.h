// JSON text (RFC 8259) for the machine outputs: strings escaped as JSON requires and always valid
// UTF-8, numbers that read back as the value written, and a writer of whole documents that puts
// the commas and colons.
//
// Strings: the quote and the backslash are escaped (\" and \\), and so is every control
// character: C0 as \b \f \n \r \t or \u00XX, DEL and the C1 controls (U+0080 to U+009F) as
// \u00XX, so that no text written can act on a terminal. A byte that is not part of valid UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, beyond
// U+10FFFF) stands for the character of the same number, as in Latin-1, and is written as \u00XX:
// the output is valid UTF-8 whatever the input, and a name's bytes can be told from it. So is
// every character that the outputs show by a stand-in (visible_character.h): the line and
// paragraph separators, the format characters (the bidirectional controls among them) and the
// other default-ignorable ones, as \u2028, \u202e or \u3164 (a pair of surrogates past U+FFFF),
// so that no document holds a raw character that acts on the text around it or shows nothing.
// Every other character is written as it is.
//
// Numbers: a finite number as the shortest plain decimal that reads back as the same double
// ("304", "12.5", "0"); a number that is not finite, which JSON has no word for, as null.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace nethist {

// The most that put_json_string writes for a text of `size` bytes.
constexpr std::size_t json_string_room(std::size_t size) {
    return 6 * size + 2;
}

// `text` as a JSON string, quotes included, written at `at` (json_string_room(text.size())
// bytes); gives the end.
char* put_json_string(char* at, std::string_view text);
// The same added to `out`.
void append_json_string(std::string& out, std::string_view text);

// The most that put_json_number writes.
inline constexpr std::size_t json_number_room = 400;
// `value` as a JSON number (or null), written at `at` (json_number_room bytes); gives the end.
char* put_json_number(char* at, double value);
void append_json_number(std::string& out, double value);

// Whether `text` is a number in JSON's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view text);

// Writes one JSON value into a string: an object or an array built member by member, with the
// commas between them and the colon after each key. Each call gives the writer back, so calls
// chain: w.begin_object().key("calls").number(3).end_object(). The caller keeps the nesting
// right (a key before each member of an object, every begin ended).
class json_writer {
  public:
    explicit json_writer(std::string& out) : out_(out) {}

    json_writer& begin_object();
    json_writer& end_object();
    json_writer& begin_array();
    json_writer& end_array();
    // The name of the next member of an object.
    json_writer& key(std::string_view name);

    json_writer& string(std::string_view text);
    json_writer& number(double value);
    template <std::integral Whole> json_writer& number(Whole value) {
        if constexpr (std::is_same_v<Whole, bool>) {
            return boolean(value);
        } else if constexpr (std::is_signed_v<Whole>) {
            return signed_number(static_cast<std::int64_t>(value));
        } else {
            return unsigned_number(static_cast<std::uint64_t>(value));
        }
    }
    // A number already written as a decimal (as by "%.1f"), kept character for character so that
    // it equals the same figure elsewhere; null when the text is no JSON number.
    json_writer& decimal(std::string_view text);
    json_writer& boolean(bool value);
    json_writer& null();

    // A line break before the next member, element or end of an object or array (after the comma
    // that goes before it), for documents that people read too: white space between values means
    // nothing to a JSON reader.
    json_writer& line_break();

  private:
    json_writer& signed_number(std::int64_t value);
    json_writer& unsigned_number(std::uint64_t value);
    void before_value(); // the comma before a value that follows another, and a line break due
    void end_line();     // the line break due, if any
    void after_value() {
        need_comma_ = true;
    }

    std::string& out_;
    bool need_comma_ = false;
    bool break_due_ = false;
};

// The members of a document that name the archive it was made from: "file", the name of the
// first FILE, and where several FILEs were read as one archive "files", an array of every name
// in the order read. Each name as the user gave it, with its controls shown (shown_argument).
void archive_members(json_writer& w, std::span<const std::string> files);

} // namespace nethist
