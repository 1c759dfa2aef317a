// Small text helpers of the output writers: numbers written in place, and lines written in
// blocks.
#include "output/output_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace nethist {

namespace {

// Formats numbers, dates and lines into memory that the caller provides, most functions returning
// the end of what they wrote so that calls chain. Digits come in pairs from this table, built at
// compile time: the pair for 42 starts at index 84. Numbers try cheap whole and tenths forms
// before the general conversion. block_writer collects finished lines and either passes them to
// its stream or keeps them until write_to.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

unsigned digit_count(std::uint32_t value) {
    unsigned count = 1;
    // The count is tested first because after ten digits `bound` has wrapped around and means
    // nothing.
    for (std::uint32_t bound = 10; count < 10 && value >= bound; bound *= 10) {
        ++count;
    }
    return count;
}

// The decimal digits of `value`, written in place by pairs from the end.
char* put_whole(char* at, std::uint32_t value) {
    // The length is needed first because digits are filled from the right. For 1234, "34" goes in
    // at offset 2 and the remaining 12 before it; for 305, "05" goes in and then the single digit
    // 3.
    char* const end = at + digit_count(value);
    char* first = end;
    while (value >= 100) {
        first -= 2;
        std::memcpy(first, digit_pairs.data() + std::size_t{2} * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        first -= 2;
        std::memcpy(first, digit_pairs.data() + std::size_t{2} * value, 2);
    } else {
        *--first = static_cast<char>('0' + value);
    }
    return end;
}

} // namespace

char* put_two_digits(char* at, unsigned value) {
    std::memcpy(at, digit_pairs.data() + std::size_t{2} * value, 2);
    return at + 2;
}

char* put_text(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The fields must be in range, as put_two_digits indexes its table unchecked: `seconds` may not be
// negative. 33165 seconds give 9 hours, 552 % 60 = 12 minutes and 45 seconds, so 09:12:45.
char* put_date_and_time(char* at, civil_date date, int seconds, char between) {
    const auto year = static_cast<unsigned>(date.year);
    at = put_two_digits(at, year / 100 % 100);
    at = put_two_digits(at, year % 100);
    *at++ = '-';
    at = put_two_digits(at, static_cast<unsigned>(date.month));
    *at++ = '-';
    at = put_two_digits(at, static_cast<unsigned>(date.day));
    *at++ = between;
    const auto time = static_cast<unsigned>(seconds);
    at = put_two_digits(at, time / 3600);
    *at++ = ':';
    at = put_two_digits(at, time / 60 % 60);
    *at++ = ':';
    return put_two_digits(at, time % 60);
}

char* put_number(char* first, double value) {
    char* const last = first + (number_room - 1); // the longest number is far shorter
    // Negative zero also compares equal to 0 and loses its sign here.
    if (value == 0) {
        *first = '0';
        return first + 1;
    }
    // A whole number (the kilobytes and the rates) is its digits.
    if (value > 0 && value < 4e9) {
        // The bounds above keep this cast within 32 bits; converting a double out of range is
        // undefined. NaN fails both range tests and reaches to_chars.
        const auto whole = static_cast<std::uint32_t>(value);
        if (static_cast<double>(whole) == value) {
            return put_whole(first, whole);
        }
    }
    // A whole number of tenths (what the fields nearly always hold) is its shortest decimal.
    if (value > -1e14 && value < 1e14) {
        const double scaled = value * 10;
        const auto tenths = static_cast<long long>(scaled);
        // Multiplying by 10 can round, so the tenths must also divide back to the very same
        // double. 12.5 gives 125 tenths, then 12 and 5; a value that fails goes on to the general
        // conversion.
        if (static_cast<double>(tenths) == scaled && static_cast<double>(tenths) / 10 == value) {
            const long long whole = tenths / 10;
            const long long tenth = tenths % 10;
            char* end = first;
            // For -0.5 the whole part is 0, which carries no sign, so the minus is written
            // separately.
            if (value < 0 && whole == 0) {
                *end++ = '-';
            }
            end = std::to_chars(end, last, whole).ptr;
            if (tenth != 0) {
                *end++ = '.';
                *end++ = static_cast<char>('0' + (tenth < 0 ? -tenth : tenth));
            }
            return end;
        }
    }
    const std::to_chars_result result = std::to_chars(first, last, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        const int length =
            std::snprintf(first, static_cast<std::size_t>(last - first), "%.17g", value);
        return first + (length > 0 ? length : 0);
    }
    return result.ptr;
}

char* put_minutes_number(char* first, double minutes, double tenths) {
    if (tenths >= 0 && tenths < 4e9) {
        const auto count = static_cast<std::uint32_t>(tenths);
        // `tenths` is used only if it divides back to `minutes` exactly: 25 with 2.5 gives "2.5",
        // 30 with 3 gives "3". A mismatch falls through to put_number.
        if (static_cast<double>(count) == tenths && static_cast<double>(count) / 10 == minutes) {
            // The shortest decimal of n / 10 is n's digits with a point before the last, or
            // without the point and the 0 after it.
            first = put_whole(first, count / 10);
            if (count % 10 != 0) {
                *first++ = '.';
                *first++ = static_cast<char>('0' + count % 10);
            }
            return first;
        }
    }
    return put_number(first, minutes);
}

std::string plain_number(double value) {
    char text[number_room];
    return std::string(text, put_number(text, value));
}

block_writer::block_writer(std::FILE* out) : out_(out), block_(std::size_t{64} << 10) {}

block_writer::~block_writer() {
    // The stream must still be open at this point. Without a stream nothing is written, so
    // gathered lines are lost unless write_to came first.
    flush();
}

void block_writer::flush() {
    if (out_ != nullptr) {
        write_to(out_);
    }
}

void block_writer::write_to(std::FILE* out) {
    if (used_ > 0) {
        std::fwrite(block_.data(), 1, used_, out);
        used_ = 0;
    }
}

// Called when fewer than line_room bytes are left, and restores that room either way. Growing may
// move the block, so a pointer from room() holds for one line only.
void block_writer::full() {
    if (out_ != nullptr) {
        flush();
    } else {
        block_.resize(block_.size() * 2);
    }
}

void write_line(std::FILE* out, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

} // namespace nethist
