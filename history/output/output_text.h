// Small text helpers of the output writers.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"

namespace nethist {

// printf into a string.
template <typename... Values> std::string format(const char* pattern, Values... values) {
    const int length = std::snprintf(nullptr, 0, pattern, values...);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, values...);
    return text;
}

// The shortest plain decimal that reads back as `value`: "304", "12.5", "0".
std::string plain_number(double value);

// Writes `line` and a newline (which text mode makes the host's line end).
void write_line(std::FILE* out, std::string_view line);

// plain_number of `value` written at `first`, which has room for number_room characters; gives
// the end of what was written.
inline constexpr std::size_t number_room = 400;
char* put_number(char* first, double value);
// put_number of `minutes`, sooner from `tenths`, ten times the minutes, where that is the whole
// number of tenths that the minutes were read from (the same characters either way).
char* put_minutes_number(char* first, double minutes, double tenths);

// Two digits of `value` (under 100) written at `at`; gives the end.
char* put_two_digits(char* at, unsigned value);

// `text` written at `at`; gives the end.
char* put_text(char* at, std::string_view text);

// The date as yyyy-mm-dd, `between`, and the time of day as hh:mm:ss, written at `at` (19
// characters); gives the end.
char* put_date_and_time(char* at, civil_date date, int seconds, char between);

// Lines gathered into blocks of 64 KiB, each written with one fwrite: the one way the writers of
// the calls write their lines (a line for every call, where an fwrite for each line would cost
// more than building it). A line is built in place at room() and ended with end_line().
class block_writer {
  public:
    // The room a line may take.
    static constexpr std::size_t line_room = 4096;

    // With `out` nullptr the lines are gathered, however many, until write_to.
    explicit block_writer(std::FILE* out);
    ~block_writer();
    block_writer(const block_writer&) = delete;
    block_writer& operator=(const block_writer&) = delete;

    // line_room bytes where the next line goes.
    char* room() {
        return block_.data() + used_;
    }
    // The line built at room() ends before `end`; a newline is added.
    void end_line(char* end) {
        *end++ = '\n';
        used_ = static_cast<std::size_t>(end - block_.data());
        if (used_ + line_room > block_.size()) {
            full();
        }
    }
    // Writes what is gathered.
    void flush();
    // Writes what is gathered to `out` and empties the block.
    void write_to(std::FILE* out);
    // True when no line is gathered.
    bool empty() const {
        return used_ == 0;
    }

  private:
    void full(); // flushes, or makes room when the lines are gathered

    std::FILE* out_;
    std::vector<char> block_;
    std::size_t used_ = 0;
};

} // namespace nethist
