// One record of netlog.vtb read as a call.
//
// Implementation details: read_call has fast paths for the shapes netcollect's records nearly
// always have, each giving exactly what field_amount gives and leaving every other shape to it:
// kilobytes as blanks, digits and anything but a decimal point or an exponent ("   304K"), the
// rate as blanks and digits ("2400", " 960"), the minutes as two places of blanks or digits, the
// decimal point, and a digit (" 5.8"). None of these shapes can be negative or too large, so only
// the other shapes are checked. The digits of a kilobyte field are converted eight at a time in
// one 64-bit word.
#include "archive/call_record.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "century_window.h"
#include "decimal_number.h"

namespace nethist {

namespace layout = record_layout;

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view field_of(record_bytes record, layout::field f) {
    return {record.data() + f.offset, f.width};
}

// Two digits at `at`, or -1.
int two_digits(std::string_view text, std::size_t at) {
    if (!is_digit(text[at]) || !is_digit(text[at + 1])) {
        return -1;
    }
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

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

// Byte i of the word is field[i] (little-endian order, whatever the host's). The eight bytes
// from `field` are loaded, and those from `width` on cleared.
std::uint64_t load_word(const char* field, std::size_t width) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, field, 8);
    } else {
        for (std::size_t i = 0; i < 8; ++i) {
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(field[i])) << (8 * i);
        }
    }
    return width >= 8 ? word : word & ((std::uint64_t{1} << (8 * width)) - 1);
}

constexpr std::uint64_t ones = 0x0101010101010101u;

// Each byte of the word that is not an ASCII digit made other than 0, each digit 0; no carries
// between the bytes.
constexpr std::uint64_t not_digits(std::uint64_t word) {
    return ((word & (ones * 0xF0)) ^ (ones * 0x30)) |
           (((word & (ones * 0x0F)) + ones * 6) & (ones * 0xF0));
}

// The value of eight ASCII digits, the first in byte 0.
std::uint64_t eight_digits(std::uint64_t word) {
    word -= 0x3030303030303030u;
    word = (word * 10) + (word >> 8);
    return (((word & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((word >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
               32 &
           0xFFFFFFFFu;
}

// The characters after digits that continue a decimal number: a decimal point, an exponent.
constexpr std::array<bool, 256> continues_number = [] {
    std::array<bool, 256> table{};
    for (const char c : {'.', 'e', 'E'}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

// A kilobyte field of seven characters: blanks, digits, then anything that cannot continue a
// number; -1 for another shape (a plain field is never negative; a sentinel rather than an
// optional keeps the value in a register). The field is taken as one word, its eighth byte
// cleared (neither blank nor digit), and the blanks and the digits are found per byte without
// carries between the bytes.
inline double plain_kilobytes(const char* field) {
    const std::uint64_t word = load_word(field, 7);
    const auto lead = static_cast<unsigned>(std::countr_zero(word ^ (ones * ' '))) / 8;
    if (lead == 7) {
        return 0.0; // all blanks
    }
    const auto count = static_cast<unsigned>(std::countr_zero(not_digits(word) >> (8 * lead))) / 8;
    if (count == 0 || count > 7) { // the cleared eighth byte ends the digits
        return -1;
    }
    const unsigned end = lead + count;
    if (end < 7 && continues_number[static_cast<unsigned char>(field[end])]) {
        return -1;
    }
    // The digits moved to the top of the word; the places before them become leading zeros.
    const std::uint64_t digits = word << (8 * (8 - end));
    const std::uint64_t zeros = (ones * '0') >> (8 * count);
    return static_cast<double>(eight_digits(digits | zeros));
}

// A rate of four characters: blanks, then digits to the end; -1 for another shape. Read as the
// kilobytes are, without a branch that depends on the digits.
inline double plain_rate(const char* field) {
    constexpr unsigned width = 4;
    const std::uint64_t word = load_word(field, width);
    const auto lead = static_cast<unsigned>(std::countr_zero(word ^ (ones * ' '))) / 8;
    if (lead >= width) {
        return 0.0; // all blanks
    }
    const auto count = static_cast<unsigned>(std::countr_zero(not_digits(word) >> (8 * lead))) / 8;
    if (count == 0 || lead + count != width) {
        return -1;
    }
    const std::uint64_t digits = word << (8 * (8 - width));
    const std::uint64_t zeros = (ones * '0') >> (8 * count);
    return static_cast<double>(eight_digits(digits | zeros));
}

// n / 10 for the 1000 numbers of tenths of a minutes field "dd.d", as that division gives it.
constexpr std::size_t tenths_count = 1000;
constexpr std::array<double, tenths_count> tenths_values = [] {
    std::array<double, tenths_count> values{};
    for (std::size_t n = 0; n < tenths_count; ++n) {
        values[n] = static_cast<double>(n) / 10;
    }
    return values;
}();

// Minutes of four characters with the decimal point in the third: two places of blanks or
// digits (no blank after a digit), the point, then a digit or anything else, with a digit in at
// least one of the three places. Sets the value and vantor's rounded value; false for another
// shape.
bool plain_minutes(const char* field, double& value, double& tenths_value, double& rounded) {
    const char a = field[0];
    const char b = field[1];
    const char tenth = field[3];
    const bool a_digit = is_digit(a);
    const bool b_digit = is_digit(b);
    const bool t_digit = is_digit(tenth);
    // Bitwise operators, not logical ones: the shape is no chain of branches.
    const bool shape = static_cast<bool>(
        static_cast<int>(a_digit || a == ' ') & static_cast<int>(b_digit || b == ' ') &
        static_cast<int>(!a_digit || b_digit) &
        (static_cast<int>(a_digit) | static_cast<int>(b_digit) | static_cast<int>(t_digit)));
    if (!shape) {
        return false;
    }
    const int whole =
        (a - '0') * static_cast<int>(a_digit) * 10 + (b - '0') * static_cast<int>(b_digit);
    const int tenths = (tenth - '0') * static_cast<int>(t_digit);
    const int all_tenths = whole * 10 + tenths;
    value = tenths_values[static_cast<std::size_t>(all_tenths)];
    tenths_value = all_tenths;
    rounded = whole + static_cast<int>(tenths > 0);
    return true;
}

// Ten times `minutes`: the whole number n when `minutes` is n / 10 as a decimal reading gives it
// (every field of the form "dd.d"), so that sums of tenths are exact in any order; otherwise the
// product as it comes.
double tenths_of(double minutes) {
    const double tenths = std::nearbyint(minutes * 10);
    return tenths / 10 == minutes ? tenths : minutes * 10;
}

// The amount of `field` with its fast reading `fast` (negative for a shape it leaves alone);
// one that cannot be right is 0 and marks the call.
double amount(double fast, std::string_view field, double largest, call& out) {
    if (fast >= 0) {
        return fast;
    }
    const std::optional<double> value = field_amount(field, largest);
    out.wrong_amount = out.wrong_amount || !value;
    return value.value_or(0.0);
}

// The kilobytes, the rate and the minutes of a call.
void read_amounts(record_bytes record, call& out) {
    const char* bytes = record.data();
    out.wrong_amount = false;
    out.k_sent = amount(plain_kilobytes(bytes + layout::k_sent.offset),
                        field_of(record, layout::k_sent), largest_kilobytes, out);
    out.k_received = amount(plain_kilobytes(bytes + layout::k_received.offset),
                            field_of(record, layout::k_received), largest_kilobytes, out);
    out.cps = amount(plain_rate(bytes + layout::cps.offset), field_of(record, layout::cps),
                     largest_rate, out);
    if (plain_minutes(bytes + layout::minutes.offset, out.minutes, out.minutes_tenths,
                      out.rounded_minutes)) {
        return;
    }
    const std::string_view minutes_field = field_of(record, layout::minutes);
    const std::optional<double> minutes = field_amount(minutes_field, largest_minutes);
    out.wrong_amount = out.wrong_amount || !minutes;
    out.minutes = minutes.value_or(0.0);
    out.minutes_tenths = tenths_of(out.minutes);
    out.rounded_minutes = minutes ? decimal_number::rounded_up(minutes_field) : 0.0;
}

} // namespace

std::optional<double> field_amount(std::string_view field, double largest) {
    const double value = decimal_number::read(field);
    // Written so that a NaN, which the reader never gives, would be refused as well.
    if (!(value >= 0 && value <= largest)) {
        return std::nullopt;
    }
    return value == 0 ? 0.0 : value; // "-0" is no amount of its own: 0, without a sign
}

std::string_view call::network() const {
    // The spaces after the name found in two words: the last byte that is not one ends it.
    static_assert(layout::network.width == 15);
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::memcpy(&first, record + layout::network.offset, 8);
    std::memcpy(&last, record + layout::network.offset + 7, 8);
    constexpr std::uint64_t spaces = ones * ' ';
    if constexpr (std::endian::native == std::endian::little) {
        unsigned kept = 0;
        if ((last ^ spaces) != 0) {
            kept = 15 - static_cast<unsigned>(std::countl_zero(last ^ spaces)) / 8;
        } else if ((first ^ spaces) != 0) {
            kept = 8 - static_cast<unsigned>(std::countl_zero(first ^ spaces)) / 8;
        }
        return {record + layout::network.offset, kept};
    }
    std::string_view name(record + layout::network.offset, layout::network.width);
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    return name;
}

namespace {

// The time hh:mm:ss as seconds of the day, or -1 when it is no time. The time is read as one
// word: its six digits checked at once, each pair's value formed in its first byte.
inline int seconds_of_day(record_bytes record) {
    const std::uint64_t time = load_word(record.data() + layout::time.offset, 8);
    constexpr std::uint64_t time_digits = 0xFFFF00FFFF00FFFFu; // bytes 0, 1, 3, 4, 6, 7
    if ((not_digits(time) & time_digits) != 0) {
        return -1;
    }
    const std::uint64_t digits = ((time & time_digits) | (ones * '0' & ~time_digits)) - ones * '0';
    const std::uint64_t values = digits * 10 + (digits >> 8);
    const auto hours = static_cast<int>(values & 0xFF);
    const auto minutes = static_cast<int>((values >> 24) & 0xFF);
    const auto seconds = static_cast<int>((values >> 48) & 0xFF);
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return -1;
    }
    return (hours * 60 + minutes) * 60 + seconds;
}

// Reads the date yy/mm/dd into `out` unless it holds the same date already (records of a day
// follow each other); false when it is no real date.
inline bool read_date(record_bytes record, call& out) {
    const std::uint64_t date_bytes = load_word(record.data() + layout::date.offset, 8);
    if (out.date_known && date_bytes == out.date_bytes) {
        return true;
    }
    const std::string_view date = field_of(record, layout::date);
    const int yy = two_digits(date, 0);
    const int month = two_digits(date, 3);
    const int day = two_digits(date, 6);
    if (yy < 0 || month < 1 || month > 12 || day < 1 ||
        day > days_in_month(century_window::full_year(yy), month)) {
        return false;
    }
    out.date = {century_window::full_year(yy), month, day};
    out.day = day_number(out.date);
    out.date_bytes = date_bytes;
    out.date_known = true;
    return true;
}

// The node's key (network name and node number as five digits) and its number.
inline void read_node(record_bytes record, call& out) {
    std::memcpy(out.node.data(), record.data() + layout::network.offset, layout::network.width);
    const std::string_view node = field_of(record, layout::node);
    char* node_text = out.node.data() + layout::network.width;
    const std::uint64_t node_word = load_word(node.data(), 5);
    if ((not_digits(node_word) & 0xFFFFFFFFFFu) == 0) {
        std::memcpy(node_text, node.data(), node.size());
        out.node_number =
            static_cast<std::int32_t>(eight_digits((node_word << 24) | ((ones * '0') >> 40)));
        return;
    }
    out.node_number = node_number_of(node);
    if (out.node_number < 0) {
        std::memcpy(node_text, node.data(), node.size());
        return;
    }
    std::int32_t rest = out.node_number;
    for (std::size_t i = layout::node.width; i-- > 0;) {
        node_text[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
}

} // namespace

record_kind read_call(record_bytes record, call& out) {
    if (!has_record_shape(record)) {
        return record_kind::lost_place;
    }
    if (record[layout::decimal_point] != '.') {
        return record_kind::not_call;
    }
    const int seconds = seconds_of_day(record);
    if (seconds < 0 || !read_date(record, out)) {
        return record_kind::bad_stamp;
    }
    out.record = record.data();
    out.seconds = seconds;
    // Both bytes compared at once: the direction is no branch to predict.
    out.to_call =
        (static_cast<unsigned>(static_cast<unsigned char>(record[layout::direction.offset])) |
         static_cast<unsigned>(static_cast<unsigned char>(record[layout::direction.offset + 1]))
             << 8) == ('T' | 'o' << 8);
    read_node(record, out);
    read_amounts(record, out);
    return record_kind::call;
}

} // namespace nethist
