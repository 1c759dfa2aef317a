// Implementation details: the number's extent is found first, by the grammar above. A mantissa
// of at most 15 digits without an exponent (every field the programs write) is then a whole
// number of its digits divided by a power of ten, both exact in a double, so that the quotient
// is the correctly rounded value; every other number is handed to strtod as exactly the text
// found, which it then can only read as a decimal number.
#include "decimal_number.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace decimal_number {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The blanks that strtod skips before a number.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int exact_digits = 15;

// Where the digits from `at` end.
std::size_t digits_end(std::string_view text, std::size_t at) {
    while (at < text.size() && is_digit(text[at])) {
        ++at;
    }
    return at;
}

// Where an exponent that begins at `at` ends; `at` itself when there is none there.
std::size_t exponent_end(std::string_view text, std::size_t at) {
    if (at >= text.size() || (text[at] != 'e' && text[at] != 'E')) {
        return at;
    }
    std::size_t digits = at + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
        ++digits;
    }
    const std::size_t end = digits_end(text, digits);
    return end > digits ? end : at;
}

double read_by_strtod(std::string_view number) {
    const std::string text(number);
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

double read(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) {
        ++at;
    }
    const std::size_t start = at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    const std::size_t whole_end = digits_end(text, at);
    std::size_t end = whole_end;
    std::size_t fraction_digits = 0;
    if (end < text.size() && text[end] == '.') {
        end = digits_end(text, whole_end + 1);
        fraction_digits = end - whole_end - 1;
    }
    const std::size_t digits = whole_end - at + fraction_digits;
    if (digits == 0) {
        return 0.0; // a sign or a point alone is no number
    }
    const std::size_t number_end = exponent_end(text, end);
    if (number_end > end || digits > exact_digits) {
        return read_by_strtod(text.substr(start, number_end - start));
    }
    std::uint64_t mantissa = 0;
    for (std::size_t i = at; i < end; ++i) {
        if (i != whole_end) { // the decimal point
            mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
        }
    }
    const double value = static_cast<double>(mantissa) / powers_of_ten[fraction_digits];
    return negative ? -value : value;
}

double rounded_up(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) {
        ++at;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    double whole = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        whole = whole * 10 + (text[at] - '0');
    }
    const double value = read(text);
    return whole >= value ? whole : whole + 1;
}

} // namespace decimal_number
