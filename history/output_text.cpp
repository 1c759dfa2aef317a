/*
 * Builds pieces of output text: formatted, padded and quoted strings, plain decimals and day
 * counts. The functions share no state and can be called in any order; the string helpers return a
 * new string and leave their input alone. plain_number turns to format when its own conversion
 * reports an error, and write_line alone touches a stream.
 */
#include "output_text.h"

#include <charconv>
#include <cstdarg>
#include <system_error>

#include "selection.h"

namespace nethist {

std::string format(const char* pattern, ...) {
    char small[256];
    std::va_list args;
    va_start(args, pattern);
    std::va_list again;
    // The first vsnprintf uses up `args`, so a second pass for text of 256 bytes or more needs its
    // own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, pattern, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        va_end(again);
        return text;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else {
        // One byte more for the terminating null that vsnprintf writes, cut off again afterwards.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

std::string padded(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width) {
        result.resize(width, ' ');
    }
    return result;
}

std::string padded_left(std::string_view text, std::size_t width) {
    if (text.size() >= width) {
        return std::string(text);
    }
    return std::string(width - text.size(), ' ') + std::string(text);
}

std::string plain_number(double value) {
    // Also catches negative zero, which would otherwise come out as "-0".
    if (value == 0) {
        return "0";
    }
    char text[400];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return format("%.17g", value);
    }
    return std::string(text, result.ptr);
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::optional<int> days_between_iso(std::string_view first, std::string_view last) {
    const std::optional<day_range> a = parse_date_argument(first);
    const std::optional<day_range> b = parse_date_argument(last);
    if (!a || !b) {
        return std::nullopt;
    }
    // Negative when `last` is before `first`, and 0 for the same day.
    return b->first - a->first;
}

void write_line(std::FILE* out, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

} // namespace nethist
