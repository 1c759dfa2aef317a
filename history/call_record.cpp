// Implementation details: field_number reads the common forms (blanks, sign, up to seven digits
// and a decimal point) itself, as a whole number of the digits divided by a power of ten: both
// are exact in a double, so the quotient is the correctly rounded value that strtod gives, at a
// fraction of its cost. Exponents, hexadecimal numbers, infinities and NaNs go to strtod.
#include "call_record.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace nethist {

namespace layout = record_layout;

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_blank(char c) {
    // The same characters that strtod skips in the C locale, so field_number and its fallback
    // agree on where a number begins.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view field_of(record_bytes record, layout::field f) {
    return {record.data() + f.offset, f.width};
}

// Two digits at `at`, or -1.
int two_digits(std::string_view text, std::size_t at) {
    // Reads two characters without a bounds check; the offset must leave room for both.
    if (!is_digit(text[at]) || !is_digit(text[at + 1])) {
        return -1;
    }
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

double strtod_of(std::string_view field) {
    // A field has no NUL after it, and strtod would read on into the next one. At most 15
    // characters are copied, so the zeroed buffer keeps a terminator.
    char text[16] = {};
    std::memcpy(text, field.data(), field.size() < 15 ? field.size() : 15);
    const double value = std::strtod(text, nullptr);
    // Infinities and NaNs become 0, so they cannot spoil a total they are added to.
    return std::isfinite(value) ? value : 0.0;
}

// Indexed by the number of digits after the point. It ends at 1e15 because field_number divides
// only numbers of at most 15 digits.
constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The node number of a field of blanks around digits, or -1.
std::int32_t node_number_of(std::string_view field) {
    std::size_t first = 0;
    while (first < field.size() && field[first] == ' ') {
        ++first;
    }
    std::size_t last = first;
    std::int32_t value = 0;
    while (last < field.size() && is_digit(field[last])) {
        value = value * 10 + (field[last] - '0');
        ++last;
    }
    // A field of blanks has no node number, and neither has one with anything but blanks after its
    // digits, such as "4 7".
    if (last == first) {
        return -1;
    }
    for (std::size_t i = last; i < field.size(); ++i) {
        if (field[i] != ' ') {
            return -1;
        }
    }
    return value;
}

} // namespace

double field_number(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && is_blank(field[at])) {
        ++at;
    }
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    const std::size_t start = at;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction_digits = 0;
    while (at < field.size() && is_digit(field[at])) {
        // A very long run of digits can wrap this value round, which does no harm: the digits are
        // counted too, and more than 15 of them send the field to strtod.
        mantissa = mantissa * 10 + static_cast<unsigned>(field[at] - '0');
        ++digits;
        ++at;
    }
    if (at < field.size() && field[at] == '.') {
        ++at;
        while (at < field.size() && is_digit(field[at])) {
            mantissa = mantissa * 10 + static_cast<unsigned>(field[at] - '0');
            ++digits;
            ++fraction_digits;
            ++at;
        }
    }
    const char next = at < field.size() ? field[at] : '\0';
    // Fifteen digits stay below 2^53, so the mantissa is exact in a double. One digit followed
    // directly by x may begin a hexadecimal number such as 0x1F, which is left to strtod.
    const bool plain = digits > 0 && digits <= 15 && next != 'e' && next != 'E' &&
                       !(digits == 1 && at == start + 1 && (next == 'x' || next == 'X'));
    if (plain) {
        // "12.5" is 125 with one fraction digit, so 125 / 10; "-.5" is 5 / 10, negated.
        const double value = static_cast<double>(mantissa) / powers_of_ten[fraction_digits];
        return negative ? -value : value;
    }
    // With no digits, only a letter that may begin "inf" or "nan" is still worth passing on, and
    // strtod_of makes 0 of both.
    if (digits == 0 && next != 'i' && next != 'I' && next != 'n' && next != 'N') {
        return 0.0; // no number at all
    }
    return strtod_of(field);
}

double round_minutes_up(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && is_blank(field[at])) {
        ++at;
    }
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        ++at;
    }
    double whole = 0;
    while (at < field.size() && is_digit(field[at])) {
        whole = whole * 10 + (field[at] - '0');
        ++at;
    }
    const double value = field_number(field);
    // Compares the digits before the point with the full value to see whether a fraction follows:
    // "12.0" stays 12, "12.1" becomes 13.
    return whole >= value ? whole : whole + 1;
}

// The view lies in the record itself, without its padding, and is valid only while the record's
// block is. A blank field gives an empty name.
std::string_view call::network() const {
    std::string_view name(record + layout::network.offset, layout::network.width);
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    return name;
}

// Everything that can refuse the record is checked before `out` is written, so a refused one
// leaves the call as it was and visit_call_batches can use the same place for the next record.
record_kind read_call(record_bytes record, call& out) {
    if (record[layout::decimal_point] != '.') {
        return record_kind::not_call;
    }
    // yy/mm/dd and hh:mm:ss; the separators are not looked at.
    const std::string_view date = field_of(record, layout::date);
    const std::string_view time = field_of(record, layout::time);
    const int yy = two_digits(date, 0);
    const int month = two_digits(date, 3);
    const int day = two_digits(date, 6);
    const int hours = two_digits(time, 0);
    const int minutes = two_digits(time, 3);
    const int seconds = two_digits(time, 6);
    // The -1 that two_digits gives for a non-digit fails the lower bounds here, so no separate
    // test is needed.
    if (yy < 0 || month < 1 || month > 12 || day < 1 || hours < 0 || hours > 23 || minutes < 0 ||
        minutes > 59 || seconds < 0 || seconds > 59) {
        return record_kind::bad_stamp;
    }
    const int year = century_year(yy);
    // Needs the full year, as 29 February exists only in some, and a month already known to be
    // 1-12.
    if (day > days_in_month(year, month)) {
        return record_kind::bad_stamp;
    }

    // Only the pointer is kept, not the bytes: the block of records must outlive the call.
    out.record = record.data();
    out.date = {year, month, day};
    out.day = day_number(out.date);
    out.seconds = (hours * 60 + minutes) * 60 + seconds;
    // Any direction other than one beginning "To" counts as a call from the node.
    out.to_call =
        record[layout::direction.offset] == 'T' && record[layout::direction.offset + 1] == 'o';

    // `node` holds the network's full padded field followed by the node field, so equal node
    // numbers on two networks differ in it.
    std::memcpy(out.node.data(), record.data() + layout::network.offset, layout::network.width);
    const std::string_view node = field_of(record, layout::node);
    out.node_number = node_number_of(node);
    char* node_text = out.node.data() + layout::network.width;
    if (out.node_number >= 0) {
        std::int32_t rest = out.node_number;
        // Filled from the last digit backwards with leading zeros: in a field of five, " 417" and
        // "00417" both become 00417 and so count as one node.
        for (std::size_t i = layout::node.width; i-- > 0;) {
            node_text[i] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
    } else {
        // A node that is no number keeps its bytes as they stand.
        std::memcpy(node_text, node.data(), node.size());
    }

    out.k_sent = field_number(field_of(record, layout::k_sent));
    out.k_received = field_number(field_of(record, layout::k_received));
    out.cps = field_number(field_of(record, layout::cps));
    const std::string_view minutes_field = field_of(record, layout::minutes);
    out.minutes = field_number(minutes_field);
    out.rounded_minutes = round_minutes_up(minutes_field);
    return record_kind::call;
}

} // namespace nethist
