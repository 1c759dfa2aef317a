// The groupings of a summary: what a call's group is (a number that sorts in the report's order)
// and the text that names a group.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "archive/call_record.h"

namespace nethist {

enum class grouping { year, month, week, day, hour, weekday, network, node };

// "year", "month", ...; nothing for another text.
std::optional<grouping> grouping_named(std::string_view name);
std::string_view grouping_name(grouping by);
constexpr bool is_time_grouping(grouping by) {
    return by != grouping::network && by != grouping::node;
}

// The number of a call's time group: the year; year * 12 + month - 1; the day number of the
// week's Monday; the day number; the hour of the day; the weekday from 0 for Monday. Later groups
// have larger numbers.
template <grouping By> int group_key(const call& c) {
    static_assert(is_time_grouping(By));
    if constexpr (By == grouping::year) {
        return c.date.year;
    } else if constexpr (By == grouping::month) {
        return c.date.year * 12 + c.date.month - 1;
    } else if constexpr (By == grouping::week) {
        return c.day - weekday_of_day(c.day);
    } else if constexpr (By == grouping::day) {
        return c.day;
    } else if constexpr (By == grouping::hour) {
        return c.seconds / 3600;
    } else {
        return weekday_of_day(c.day);
    }
}

// The text of a time group's number: "1994", "1994-03", "1994-W11", "1994-03-14", "14:00-14:59",
// "Monday".
std::string group_label(grouping by, int key);

// The grouping and the choice of minutes as types, whose `value` a generic lambda reads as a
// constant.
template <grouping By> using grouping_tag = std::integral_constant<grouping, By>;

// Calls visit(grouping_tag<by>{}, std::bool_constant<rounded>{}): the work for every call is
// compiled once for each grouping and choice of minutes, with no branch on them.
template <typename Visit> auto with_grouping(grouping by, bool rounded, Visit&& visit) {
    const auto pick = [&](auto by_tag) {
        return rounded ? visit(by_tag, std::true_type{}) : visit(by_tag, std::false_type{});
    };
    switch (by) {
    case grouping::year:
        return pick(grouping_tag<grouping::year>{});
    case grouping::month:
        return pick(grouping_tag<grouping::month>{});
    case grouping::week:
        return pick(grouping_tag<grouping::week>{});
    case grouping::day:
        return pick(grouping_tag<grouping::day>{});
    case grouping::hour:
        return pick(grouping_tag<grouping::hour>{});
    case grouping::weekday:
        return pick(grouping_tag<grouping::weekday>{});
    case grouping::network:
        return pick(grouping_tag<grouping::network>{});
    case grouping::node:
        break;
    }
    return pick(grouping_tag<grouping::node>{});
}

} // namespace nethist
