// A call's group key for each grouping, and the label that names a group.
#include "summary/grouping.h"

#include <array>
#include <cstdio>

#include "calendar/calendar.h"

namespace nethist {

namespace {

// In the order of the grouping enumerators: grouping_named and grouping_name cast between index
// and enumerator, so a change to one list must be made in the other.
constexpr std::array<std::string_view, 8> grouping_names = {"year", "month",   "week",    "day",
                                                            "hour", "weekday", "network", "node"};

constexpr std::array<const char*, 7> weekday_names = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};

} // namespace

std::optional<grouping> grouping_named(std::string_view name) {
    for (std::size_t i = 0; i < grouping_names.size(); ++i) {
        if (grouping_names[i] == name) {
            return static_cast<grouping>(i);
        }
    }
    return std::nullopt;
}

std::string_view grouping_name(grouping by) {
    return grouping_names[static_cast<std::size_t>(by)];
}

std::string group_label(grouping by, int key) {
    // Room for any int key: the longest text, two 11-character numbers in the hour form, takes 30
    // bytes with its terminator.
    char text[32];
    switch (by) {
    case grouping::year:
        std::snprintf(text, sizeof text, "%04d", key);
        return text;
    // Undoes year * 12 + month - 1: key 23930 gives 23930 / 12 = 1994 and 23930 % 12 + 1 = 3, so
    // "1994-03".
    case grouping::month:
        std::snprintf(text, sizeof text, "%04d-%02d", key / 12, key % 12 + 1);
        return text;
    case grouping::week:
        return iso_week_text(iso_week_of_day(key));
    case grouping::day:
        return iso_date_of_day(key);
    case grouping::hour:
        std::snprintf(text, sizeof text, "%02d:00-%02d:59", key, key);
        return text;
    case grouping::weekday:
        // The remainder keeps the index inside the table; keys 0 to 6 pass unchanged.
        return weekday_names[static_cast<std::size_t>(key) % weekday_names.size()];
    case grouping::network:
    case grouping::node:
        break;
    }
    // Network and node rows take their names from node keys, so they get an empty label here.
    return {};
}

} // namespace nethist
