// Small text helpers of the output writers.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace nethist {

// printf into a string.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
format(const char* pattern, ...);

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

// Writes `line` and a newline (which text mode makes the host's line end).
void write_line(std::FILE* out, std::string_view line);

} // namespace nethist
