#include "archive/node_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace nethist {
namespace {

node_key key_of(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%-15s%05d", n % 2 == 0 ? "Corvanet" : "Meshlink", n);
    node_key key{};
    std::memcpy(key.data(), text, key.size());
    return key;
}

TEST(NodeIndex, NumbersInTheOrderFirstSeenThroughEveryGrowth) {
    // 5000 keys grow the table of 1024 slots three times over.
    node_index index;
    for (int n = 0; n < 5000; ++n) {
        ASSERT_EQ(index.find(key_of(n)), node_index::absent);
        ASSERT_EQ(index.id_of(key_of(n)), static_cast<std::uint32_t>(n));
    }
    EXPECT_EQ(index.size(), 5000u);
    for (int n = 0; n < 5000; ++n) {
        ASSERT_EQ(index.id_of(key_of(n)), static_cast<std::uint32_t>(n));
        ASSERT_EQ(index.find(key_of(n)), static_cast<std::uint32_t>(n));
        ASSERT_EQ(index.key(static_cast<std::uint32_t>(n)), key_of(n));
    }
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.find(key_of(7)), node_index::absent);
    EXPECT_EQ(index.id_of(key_of(7)), 0u);
}

TEST(NodeIndex, AWorkersNewNodesJoinTheSharedTable) {
    node_index shared;
    shared.id_of(key_of(1));
    shared.id_of(key_of(2));
    node_index own;
    // Found in the shared table; new to it, so in the worker's own; and the same again.
    const node_number known = number_of(own, shared, false, key_of(2));
    const node_number fresh = number_of(own, shared, false, key_of(3));
    EXPECT_EQ(known.id, 1u);
    EXPECT_FALSE(known.fresh);
    EXPECT_EQ(fresh.id, 0u);
    EXPECT_TRUE(fresh.fresh);
    EXPECT_EQ(shared.size(), 2u);
    // A worker alone puts a new node in the shared table itself.
    node_index none;
    const node_number alone = number_of(none, shared, true, key_of(4));
    EXPECT_EQ(alone.id, 2u);
    EXPECT_FALSE(alone.fresh);
    // Once added to the shared table, the worker's node keeps its own number there.
    shared.id_of(key_of(3));
    EXPECT_TRUE(number_of(own, shared, false, key_of(3)).fresh);
    EXPECT_EQ(join_nodes(own, shared), (std::vector<std::uint32_t>{3}));
}

// With a naming, keys of one text are one node, whose key is the smallest of them, through every
// growth of the table.
TEST(NodeIndex, KeysOfOneTextAreOneNode) {
    node_index index;
    // The text of a key: its number without the network, so that key_of(n) (Meshlink for odd n)
    // and key_of(n + 10000) (also odd, Meshlink) differ only in the number's first digit, which
    // the naming leaves out.
    index.set_naming([](const node_key& key) { return std::string(key.data() + 16, 4); });
    for (int n = 10000; n < 13000; ++n) {
        ASSERT_EQ(index.id_of(key_of(n)), static_cast<std::uint32_t>(n - 10000));
    }
    // The same texts again, with smaller keys ("0..." before "1..."): the same numbers.
    for (int n = 0; n < 3000; ++n) {
        ASSERT_EQ(index.id_of(key_of(n)), static_cast<std::uint32_t>(n));
        ASSERT_EQ(index.find(key_of(n)), static_cast<std::uint32_t>(n));
    }
    EXPECT_EQ(index.size(), 3000u);
    for (int n = 0; n < 3000; ++n) {
        ASSERT_EQ(index.key(static_cast<std::uint32_t>(n)), key_of(n)) << n;
        ASSERT_EQ(index.find(key_of(n + 10000)), static_cast<std::uint32_t>(n));
    }
    index.clear();
    EXPECT_EQ(index.id_of(key_of(10001)), 0u);
    EXPECT_EQ(index.id_of(key_of(1)), 0u);
    EXPECT_EQ(index.key(0), key_of(1));
}

} // namespace
} // namespace nethist
