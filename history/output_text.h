// Small text helpers of the output writers.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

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

// `text` filled with spaces on the right (padded) or the left (padded_left) to `width` bytes;
// a longer text is kept whole.
std::string padded(std::string_view text, std::size_t width);
std::string padded_left(std::string_view text, std::size_t width);

// The shortest plain decimal that reads back as `value`: "304", "12.5", "0".
std::string plain_number(double value);

// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line end, quotes doubled.
std::string csv_field(std::string_view text);

// Days from the first ISO date to the second.
std::optional<int> days_between_iso(std::string_view first, std::string_view last);

// One line of output built in place, without allocating: the writers of the calls use it once
// per call. It holds any line they build (their longest, of numbers of 300 digits, is shorter).
class line_builder {
  public:
    void add(std::string_view text);
    void add(char c);
    // `value` with at least `width` digits, leading zeros before it.
    void add_digits(unsigned value, int width);
    // plain_number of `value`.
    void add_number(double value);
    void add_padded(std::string_view text, std::size_t width);      // filled on the right
    void add_padded_left(std::string_view text, std::size_t width); // filled on the left
    void add_csv_field(std::string_view text);
    // "1994-03-14", "02:17:18"
    void add_date(int year, int month, int day);
    void add_time(int seconds);
    std::string_view text() const {
        return {text_.data(), size_};
    }
    // Writes the line and a newline.
    void write(std::FILE* out);

  private:
    std::array<char, 4096> text_;
    std::size_t size_ = 0;
};

// Writes `line` and a newline (which text mode makes the host's line end).
void write_line(std::FILE* out, std::string_view line);

} // namespace nethist
