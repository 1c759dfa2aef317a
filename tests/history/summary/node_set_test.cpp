#include "summary/node_set.h"
#include "summary/time_groups.h"

#include <gtest/gtest.h>

#include <vector>

namespace nethist {
namespace {

TEST(DistinctNodes, SetsOfNodeNumbersJoined) {
    // Numbers on both sides of a word's end, sets of different lengths, numbers in both, numbers
    // again and out of order within one batch.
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
        {{70000, 3, 1000, 3}, {1000, 2}, 4},
    };
    for (const join_case& c : cases) {
        node_set a;
        a.add(c.a);
        a.add(c.b);
        EXPECT_EQ(a.size(), c.joined);
        node_set b;
        b.add(c.b);
        b.add(c.a);
        EXPECT_EQ(b.size(), c.joined);
    }
}

TEST(DistinctNodes, EachGroupFoundAgainByItsKey) {
    time_groups groups;
    std::vector<time_group*> first;
    const int keys[] = {7, -4, 7};
    groups.find(keys, first);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], first[2]);
    EXPECT_NE(first[0], first[1]);
    const std::vector<std::uint32_t> a = {1, 2};
    const std::vector<std::uint32_t> b = {2, 3};
    first[0]->add_nodes(a);
    first[1]->add_nodes(b);
    // More groups than the table first has room for; the groups met before stay where they are.
    std::vector<int> many;
    for (int key = 0; key < 1000; ++key) {
        many.push_back(key * 7);
    }
    std::vector<time_group*> later;
    groups.find(many, later);
    EXPECT_EQ(later[1], first[0]);
    later[1]->add_nodes(b);
    const std::vector<const time_group*> in_order = groups.in_order();
    ASSERT_EQ(in_order.size(), 1001u);
    EXPECT_EQ(in_order[0]->key, -4);
    EXPECT_EQ(in_order[0]->nodes.size(), 2u);
    EXPECT_EQ(in_order[1]->key, 0);
    EXPECT_EQ(in_order[2]->key, 7);
    EXPECT_EQ(in_order[2]->nodes.size(), 3u);
    EXPECT_EQ(in_order[1000]->key, 999 * 7);
}

} // namespace
} // namespace nethist
