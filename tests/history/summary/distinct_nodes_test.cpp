/*
 * Checks that joining two sets of node numbers counts a number held by both once, whichever is
 * joined into the other, and that groups keep their counts apart.
 */
#include "summary/distinct_nodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace nethist {
namespace {

node_set set_of(const std::vector<std::uint32_t>& ids) {
    node_set set;
    for (const std::uint32_t id : ids) {
        set.insert(id);
    }
    return set;
}

TEST(DistinctNodes, SetsOfNodeNumbersJoined) {
    // Numbers on both sides of a word's end, sets of different lengths, numbers in both.
    struct join_case {
        std::vector<std::uint32_t> a;
        std::vector<std::uint32_t> b;
        std::uint64_t joined;
    };
    const join_case cases[] = {
        {{}, {}, 0},
        {{0, 63, 64}, {}, 3},
        {{}, {5, 5, 5}, 1},
        {{0, 63}, {63, 64, 1000}, 4},
        {{1000, 70000}, {3}, 3},
    };
    for (const join_case& c : cases) {
        // Each pair is joined both ways, so {1000, 70000} takes in the shorter {3} and {3} has to
        // take in numbers far past its own largest.
        node_set a = set_of(c.a);
        a.add(set_of(c.b));
        EXPECT_EQ(a.size(), c.joined);
        node_set b = set_of(c.b);
        b.add(set_of(c.a));
        EXPECT_EQ(b.size(), c.joined);
    }
}

TEST(DistinctNodes, EachGroupCountsItsOwn) {
    group_nodes groups;
    groups.add(7, set_of({1, 2}));
    groups.add(7, 2u);
    groups.add(7, 3u);
    groups.add(-4, set_of({2}));
    // Group 7 was given 1, 2, 2 and 3, so the repeated 2 counts once; key 8 was never added.
    EXPECT_EQ(groups.count(7), 3u);
    EXPECT_EQ(groups.count(-4), 1u);
    EXPECT_EQ(groups.count(8), 0u);
}

} // namespace
} // namespace nethist
