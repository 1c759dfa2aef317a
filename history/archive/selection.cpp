// The criteria of a run: date arguments read into ranges of days, and each call tested.
#include "archive/selection.h"

#include "calendar/calendar.h"
#include "century_window.h"

namespace nethist {

namespace {

// An empty text is false too, so a missing piece of a date or a bare "-d" fails here. Signs and
// spaces fail as well, which number_of relies on.
bool all_digits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.empty();
}

// Takes digits already checked by all_digits and has no overflow test: callers bound the length
// first, to nine digits at the most, which a 32-bit int holds.
int number_of(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// The pieces of a date split at `separator`: a year of `year_digits` digits, then pieces of two.
std::optional<day_range> range_of(std::string_view text, char separator, std::size_t year_digits) {
    std::string_view pieces[3];
    std::size_t count = 0;
    // At most three pieces are cut. "94/12/31" ends at the third with no separator left and
    // empties `text`; "94/12/31/5" leaves "5" behind, which the test after the loop refuses.
    while (count < 3) {
        const std::size_t end = text.find(separator);
        pieces[count++] = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
            break;
        }
        text.remove_prefix(end + 1);
        if (text.empty()) {
            return std::nullopt; // a trailing separator
        }
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    if (pieces[0].size() != year_digits || !all_digits(pieces[0])) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if (pieces[i].size() != 2 || !all_digits(pieces[i])) {
            return std::nullopt;
        }
    }
    const int year =
        year_digits == 2 ? century_window::full_year(number_of(pieces[0])) : number_of(pieces[0]);
    if (count == 1) {
        return day_range{day_number({year, 1, 1}), day_number({year, 12, 31})};
    }
    const int month = number_of(pieces[1]);
    if (month < 1 || month > 12) {
        return std::nullopt;
    }
    if (count == 2) {
        // A partial date runs to the real end of its month: "94/02" gives February 1 to 28, a leap
        // year 29.
        return day_range{day_number({year, month, 1}),
                         day_number({year, month, days_in_month(year, month)})};
    }
    const int day = number_of(pieces[2]);
    if (day < 1 || day > days_in_month(year, month)) {
        return std::nullopt;
    }
    const int only = day_number({year, month, day});
    return day_range{only, only};
}

// "mm/dd/yy" turned into "yy/mm/dd"; empty for a text of another shape.
std::string year_first_order(std::string_view text) {
    // Only the shape is tested here; range_of checks the digits of the turned text. "12/31/94"
    // becomes "94/12/31".
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') {
        return {};
    }
    return std::string(text.substr(6, 2)) + "/" + std::string(text.substr(0, 5));
}

// The day of a slashed date read as yy/mm/dd and as mm/dd/yy, where it reads so.
struct slashed_readings {
    std::optional<day_range> year_first;
    std::optional<day_range> year_last;
};

slashed_readings read_slashed(std::string_view text) {
    const std::string turned = year_first_order(text);
    return {range_of(text, '/', 2), turned.empty() ? std::nullopt : range_of(turned, '/', 2)};
}

} // namespace

std::optional<day_range> parse_date_argument(std::string_view text) {
    // Four characters can only be a bare yyyy, since the two-digit forms are 2, 5 or 8 characters
    // long.
    if (text.find('-') != std::string_view::npos || text.size() == 4) {
        return range_of(text, '-', 4);
    }
    const slashed_readings read = read_slashed(text);
    // Comparing the first days is enough: a year-last reading exists only for eight characters in
    // three pieces, so both ranges are single days. "05/05/05" reads the same both ways and
    // passes.
    if (read.year_first && read.year_last && read.year_first->first != read.year_last->first) {
        return std::nullopt;
    }
    return read.year_first ? read.year_first : read.year_last;
}

std::optional<two_readings> ambiguous_date(std::string_view text) {
    const slashed_readings read = read_slashed(text);
    if (!read.year_first || !read.year_last || read.year_first->first == read.year_last->first) {
        return std::nullopt;
    }
    return two_readings{read.year_first->first, read.year_last->first};
}

std::optional<int> parse_relative_date(std::string_view text, int today) {
    if (text == "today") {
        return today;
    }
    if (text == "yesterday") {
        return today - 1;
    }
    if (text.size() < 3 || text.front() != '-') {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(1, text.size() - 2);
    // The length is tested before number_of runs, so the value cannot overflow before it is held
    // against the limit. That limit also keeps 7 * count and 12 * count below well within an int.
    if (digits.size() > 9 || !all_digits(digits) || number_of(digits) > most_relative_count) {
        return std::nullopt;
    }
    const int count = number_of(digits);
    switch (text.back()) {
    case 'd':
        return today - count;
    case 'w':
        return today - 7 * count;
    case 'm':
        return months_before(today, count);
    case 'y':
        return months_before(today, 12 * count);
    default:
        return std::nullopt;
    }
}

std::optional<std::int32_t> parse_node_argument(std::string_view text) {
    if (!all_digits(text)) {
        return std::nullopt;
    }
    // Zeros go before the length is tested, so "0000417" is 417; the last digit stays, so "000" is
    // node 0.
    while (text.size() > 1 && text.front() == '0') {
        text.remove_prefix(1);
    }
    if (text.size() > 5) {
        return std::nullopt;
    }
    return number_of(text);
}

// visit_call_batches skips selects when this is true, so a criterion tested there must be listed
// here too, or it would be ignored when set alone. The encoding is left out because it matters
// only with a prefix.
bool selects_every_call(const selection& s) {
    return !s.first_day && !s.last_day && s.network_prefix.empty() && !s.node_number &&
           s.direction == direction_choice::any;
}

bool selects(const selection& s, const call& c) {
    if ((s.first_day && c.day < *s.first_day) || (s.last_day && c.day > *s.last_day)) {
        return false;
    }
    // For `from` the right side is false, so calls with to_call set are refused; for `to` it is
    // the reverse.
    if (s.direction != direction_choice::any &&
        c.to_call != (s.direction == direction_choice::to)) {
        return false;
    }
    if (s.node_number && c.node_number != *s.node_number) {
        return false;
    }
    // The name is compared last, after the plain number tests, and is not fetched at all without a
    // prefix.
    if (!s.network_prefix.empty() &&
        !begins_with_ignoring_case(c.network(), s.encoding, s.network_prefix)) {
        return false;
    }
    return true;
}

} // namespace nethist
