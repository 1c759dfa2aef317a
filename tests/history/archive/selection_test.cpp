/*
 * Checks how the texts that choose calls are read and how the choice is applied to a call. Date
 * texts become day numbers, either as a range of days or counted back from a given today, and node
 * texts become node numbers. A selection combines such values with a network prefix and a
 * direction, and selects() holds it against a call read from a record. The parsers return an empty
 * result for text they refuse, so the tests check for a value before they use it.
 */
#include "archive/selection.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "records.h"

namespace nethist {
namespace {

// A date without its day or month stands for the whole month or year: "94/03" runs from the 1st to
// the 31st. Slashes go with two-digit years and hyphens with four-digit ones, and mixing them is
// refused. Four-digit years skip the century window, so "1900-02" is possible and ends on the
// 28th, 1900 being no leap year.
TEST(DateArgument, FormsAndCenturyWindow) {
    const struct {
        const char* text;
        const char* first; // nullptr: not a date
        // The last day belongs to the range, so a single date has the same first and last day.
        const char* last;
    } cases[] = {
        {"94/03/14", "1994-03-14", "1994-03-14"},
        {"94/03", "1994-03-01", "1994-03-31"},
        {"94", "1994-01-01", "1994-12-31"},
        {"80/01/01", "1980-01-01", "1980-01-01"},
        {"79/12", "2079-12-01", "2079-12-31"},
        {"00/02", "2000-02-01", "2000-02-29"},
        {"1994-03-14", "1994-03-14", "1994-03-14"},
        {"1994-03", "1994-03-01", "1994-03-31"},
        {"1994", "1994-01-01", "1994-12-31"},
        {"1900-02", "1900-02-01", "1900-02-28"},
        {"2000-02-29", "2000-02-29", "2000-02-29"},
        {"94/02/29", nullptr, nullptr},
        {"1900-02-29", nullptr, nullptr},
        {"94/13", nullptr, nullptr},
        {"94/00/01", nullptr, nullptr},
        {"94/3/14", nullptr, nullptr},
        {"94/03/", nullptr, nullptr},
        {"/03/14", nullptr, nullptr},
        {"94/03/14/01", nullptr, nullptr},
        {"94-03", nullptr, nullptr},
        {"1994/03", nullptr, nullptr},
        {"94/03-14", nullptr, nullptr},
        {"199-03", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"yesterday", nullptr, nullptr},
        {"1994-03-14 ", nullptr, nullptr},
        // mm/dd/yy, net.log's order, where yy/mm/dd reads no date; one day either way is that day.
        {"12/31/94", "1994-12-31", "1994-12-31"},
        {"03/15/94", "1994-03-15", "1994-03-15"},
        {"02/29/00", "2000-02-29", "2000-02-29"},
        {"12/12/12", "2012-12-12", "2012-12-12"},
        {"02/29/94", nullptr, nullptr},
        {"13/13/13", nullptr, nullptr},
        // One day as yy/mm/dd and another as mm/dd/yy.
        {"12/01/26", nullptr, nullptr},
        {"01/02/03", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<day_range> range = parse_date_argument(c.text);
        if (c.first == nullptr) {
            EXPECT_FALSE(range) << c.text;
            // There is no range to look at, and dereferencing an empty optional is undefined.
            continue;
        }
        ASSERT_TRUE(range) << c.text;
        EXPECT_EQ(iso_date_of_day(range->first), c.first) << c.text;
        EXPECT_EQ(iso_date_of_day(range->last), c.last) << c.text;
    }
}

// parse_date_argument refuses "12/01/26" because it names two different days; ambiguous_date gives
// both of them.
TEST(DateArgument, TheTwoReadingsOfAnAmbiguousDate) {
    const std::optional<two_readings> both = ambiguous_date("12/01/26");
    ASSERT_TRUE(both);
    EXPECT_EQ(iso_date_of_day(both->year_first), "2012-01-26");
    EXPECT_EQ(iso_date_of_day(both->year_last), "2026-12-01");
    // Each of these has at most one meaning: only one order gives a real date, both orders give
    // the same day, the year has four digits, there is no day, or it is no date at all.
    for (const char* one_way : {"94/03/14", "12/31/94", "12/12/12", "2026-12-01", "12/01", "x"}) {
        EXPECT_FALSE(ambiguous_date(one_way)) << one_way;
    }
}

TEST(DateArgument, RelativeToToday) {
    const struct {
        // Today is part of the case, so the results do not depend on the day the test runs.
        civil_date today;
        // Days and weeks are counted exactly, while months and years keep the day of the month and
        // fall back to the month's last day if it is missing: 2026-03-31 less one month is
        // 2026-02-28. The count may be 99999 but not 100000, and the unit must be a small letter.
        const char* text;
        const char* date; // nullptr: not a relative date
    } cases[] = {
        {{2026, 12, 20}, "today", "2026-12-20"},
        {{2026, 12, 20}, "yesterday", "2026-12-19"},
        {{2026, 12, 20}, "-7d", "2026-12-13"},
        {{2026, 12, 20}, "-0d", "2026-12-20"},
        {{2026, 12, 20}, "-2w", "2026-12-06"},
        {{2026, 12, 20}, "-1m", "2026-11-20"},
        {{2026, 12, 20}, "-1y", "2025-12-20"},
        {{2026, 1, 1}, "yesterday", "2025-12-31"}, // year end
        {{2026, 1, 5}, "-1w", "2025-12-29"},
        {{2026, 3, 31}, "-1m", "2026-02-28"}, // month ends
        {{2024, 3, 31}, "-1m", "2024-02-29"}, // leap day
        {{2026, 3, 1}, "-1d", "2026-02-28"},
        {{2024, 3, 1}, "-1d", "2024-02-29"},
        {{2024, 2, 29}, "-1y", "2023-02-28"},
        {{2024, 2, 29}, "-4y", "2020-02-29"},
        {{2026, 1, 31}, "-11m", "2025-02-28"},
        {{2026, 12, 20}, "-99999d", "1753-03-07"},
        {{2026, 12, 20}, "-100000d", nullptr},
        {{2026, 12, 20}, "7d", nullptr},
        {{2026, 12, 20}, "-d", nullptr},
        {{2026, 12, 20}, "-7", nullptr},
        {{2026, 12, 20}, "-7D", nullptr},
        {{2026, 12, 20}, "-7x", nullptr},
        {{2026, 12, 20}, "-+7d", nullptr},
        {{2026, 12, 20}, "- 7d", nullptr},
        {{2026, 12, 20}, "Today", nullptr},
        {{2026, 12, 20}, "", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<int> day = parse_relative_date(c.text, day_number(c.today));
        if (c.date == nullptr) {
            EXPECT_FALSE(day) << c.text;
        } else {
            ASSERT_TRUE(day) << c.text;
            EXPECT_EQ(iso_date_of_day(*day), c.date) << c.text << " on " << iso_date(c.today);
        }
        // No relative form is also a calendar date.
        EXPECT_FALSE(parse_date_argument(c.text)) << c.text;
    }
}

TEST(NodeArgument, ByNumber) {
    // Leading zeros are free, however many, since the limit is on the value: nine characters may
    // still mean 417, but 100000 is refused. Signs, blanks and letters are refused wherever they
    // stand.
    EXPECT_EQ(parse_node_argument("417"), 417);
    EXPECT_EQ(parse_node_argument("00417"), 417);
    EXPECT_EQ(parse_node_argument("000000417"), 417);
    EXPECT_EQ(parse_node_argument("0"), 0);
    EXPECT_EQ(parse_node_argument("99999"), 99999);
    for (const char* bad : {"100000", "", "-1", "+417", "4a", " 417", "4 17"}) {
        EXPECT_FALSE(parse_node_argument(bad)) << bad;
    }
}

// One call, from node 961 of Tidewire on 1994-03-15, is held against every selection below; a call
// is selected only if it meets all criteria that are set.
TEST(Selection, CriteriaCombine) {
    history_test::record r;
    r.network = "Tidewire";
    r.node = "00961";
    r.date = "94/03/15";
    r.direction = "Fr";
    const std::string bytes = r.bytes();
    call c;
    ASSERT_EQ(read_call(record_bytes(bytes.data(), 60), c), record_kind::call);

    // Takes the result without a check, so it must be given valid dates only.
    const auto day = [](const char* iso) { return parse_date_argument(iso)->first; };
    // This helper and the four after it set one criterion each and leave the rest at their
    // defaults, so a failing case points to that criterion.
    const auto from = [](int first) {
        selection s;
        s.first_day = first;
        return s;
    };
    const auto to = [](int last) {
        selection s;
        s.last_day = last;
        return s;
    };
    // The prefix is compared without regard to case: "tide" and "TIDEWIRE" both match Tidewire,
    // but "Tidewires" is longer than the name and cannot.
    const auto network = [](const char* prefix) {
        selection s;
        s.network_prefix = prefix;
        return s;
    };
    // Unlike the network, the node must match as a whole: 96 does not select 961.
    const auto node = [](int number) {
        selection s;
        s.node_number = number;
        return s;
    };
    const auto direction = [](direction_choice d) {
        selection s;
        s.direction = d;
        return s;
    };
    const struct {
        const char* what;
        // The cases that set everything list their values in the order of the members of
        // selection, so a change of that order changes what they mean.
        selection s;
        bool selected;
    } cases[] = {
        {"nothing set", {}, true},
        {"from the day", from(day("1994-03-15")), true},
        {"from the next day", from(day("1994-03-16")), false},
        {"to the day", to(day("1994-03-15")), true},
        {"to the day before", to(day("1994-03-14")), false},
        {"network prefix", network("tide"), true},
        {"whole network name", network("TIDEWIRE"), true},
        {"longer than the name", network("Tidewires"), false},
        {"other network", network("Corv"), false},
        {"node", node(961), true},
        {"other node", node(96), false},
        {"direction from", direction(direction_choice::from), true},
        {"direction to", direction(direction_choice::to), false},
        {"all of them",
         {day("1994-03-01"), day("1994-03-31"), "T", 961, direction_choice::from},
         true},
        {"all but one",
         {day("1994-03-01"), day("1994-03-31"), "T", 961, direction_choice::to},
         false},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(selects(t.s, c), t.selected) << t.what;
    }
}

// A run asks for no call when nothing is set, and for every call as soon as anything is.
TEST(Selection, EveryCallOnlyWithoutCriteria) {
    EXPECT_TRUE(selects_every_call(selection{}));
    selection s;
    // 0 is a value like any other for a day, and below for a node, so a criterion counts as set
    // even when its value is 0.
    s.first_day = 0;
    EXPECT_FALSE(selects_every_call(s));
    // Clears the criterion set before, so that each check sees exactly one.
    s = {};
    s.last_day = 0;
    EXPECT_FALSE(selects_every_call(s));
    s = {};
    s.network_prefix = "c";
    EXPECT_FALSE(selects_every_call(s));
    s = {};
    s.node_number = 0;
    EXPECT_FALSE(selects_every_call(s));
    s = {};
    s.direction = direction_choice::from;
    EXPECT_FALSE(selects_every_call(s));
}

} // namespace
} // namespace nethist
