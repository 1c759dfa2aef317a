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

// A set of a few large numbers is a list, one of many numbers up to its largest a set of bits;
// a set changes its form as its numbers grow, and counts the same in either form.
TEST(DistinctNodes, SparseSetsAreListsDenseOnesBitsAndBothCount) {
    node_set sparse;
    const std::vector<std::uint32_t> far = {4000000, 1, 4000000, 3999999};
    sparse.add(far);
    EXPECT_EQ(sparse.size(), 3U);
    EXPECT_LT(sparse.bytes(), 64U) << "not half a megabyte of bits for three numbers";

    node_set set;
    std::vector<std::uint32_t> dense;
    for (std::uint32_t id = 0; id < 1000; id += 2) {
        dense.push_back(id);
    }
    set.add(dense, 100000); // bits, without the room it cannot pay for
    EXPECT_EQ(set.size(), 500U);
    EXPECT_LE(set.bytes(), 500U * 8);
    set.add(far); // a list again
    EXPECT_EQ(set.size(), 503U);
    EXPECT_LE(set.bytes(), 503U * 8);
    std::vector<std::uint32_t> more = {1}; // in the set already
    for (std::uint32_t id = 1000001; id < 1400000; id += 3) {
        more.push_back(id);
    }
    set.add(more); // bits again, up to 4000000
    EXPECT_EQ(set.size(), 503U + more.size() - 1);
    EXPECT_LE(set.bytes(), set.size() * 8);
    set.add(dense);
    EXPECT_EQ(set.size(), 503U + more.size() - 1);

    // Many sparse groups of large numbers cost a few bytes for each of their numbers, not bits up
    // to the largest: days of a call each from an archive of very many nodes.
    std::vector<node_set> days(2000);
    std::size_t bytes = 0;
    for (std::uint32_t day = 0; day < days.size(); ++day) {
        const std::vector<std::uint32_t> ids = {day * 500, day * 500 + 7};
        days[day].add(ids);
        bytes += days[day].bytes();
    }
    EXPECT_LE(bytes, days.size() * 2 * 8);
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
