/*
 * Checks that grouping names convert both ways and that a call's key yields the right label. The
 * key comes from group_key, picked at compile time by the grouping, and goes to group_label, which
 * takes the same grouping at run time, so the two must agree on what a key means.
 */
#include "summary/grouping.h"

#include <gtest/gtest.h>

#include <string>

#include "calendar/calendar.h"

namespace nethist {
namespace {

TEST(Grouping, Names) {
    for (const grouping by :
         {grouping::year, grouping::month, grouping::week, grouping::day, grouping::hour,
          grouping::weekday, grouping::network, grouping::node}) {
        EXPECT_EQ(grouping_named(grouping_name(by)), by);
    }
    EXPECT_FALSE(grouping_named("Month"));
    EXPECT_FALSE(grouping_named("weeks"));
    EXPECT_FALSE(grouping_named(""));
}

TEST(Grouping, TheKeyOfACallAndTheLabelOfTheKey) {
    // 2000-02-29 was a Tuesday; 23:59:59 is in the last hour.
    call c;
    c.date = {2000, 2, 29};
    c.day = day_number(c.date);
    c.seconds = 23 * 3600 + 59 * 60 + 59;
    EXPECT_EQ(group_label(grouping::year, group_key<grouping::year>(c)), "2000");
    EXPECT_EQ(group_label(grouping::month, group_key<grouping::month>(c)), "2000-02");
    // ISO week 1 of 2000 starts on Monday 3 January, so week 9 starts eight weeks later, on 28
    // February.
    EXPECT_EQ(group_label(grouping::week, group_key<grouping::week>(c)), "2000-W09");
    EXPECT_EQ(group_label(grouping::day, group_key<grouping::day>(c)), "2000-02-29");
    EXPECT_EQ(group_label(grouping::hour, group_key<grouping::hour>(c)), "23:00-23:59");
    EXPECT_EQ(group_label(grouping::weekday, group_key<grouping::weekday>(c)), "Tuesday");
    c.date = {1999, 12, 31};
    c.day = day_number(c.date);
    c.seconds = 0;
    EXPECT_EQ(group_label(grouping::month, group_key<grouping::month>(c)), "1999-12");
    EXPECT_EQ(group_label(grouping::week, group_key<grouping::week>(c)), "1999-W52");
    call next = c;
    next.date = {2000, 1, 1};
    // Month keys have to rise across the end of a year: a bare month number would put December,
    // 12, after January, 1.
    EXPECT_LT(group_key<grouping::month>(c), group_key<grouping::month>(next));
    EXPECT_EQ(group_label(grouping::hour, group_key<grouping::hour>(c)), "00:00-00:59");
}

} // namespace
} // namespace nethist
