#include "summary/group_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace nethist {
namespace {

TEST(GroupIndex, GroupsNumberedInTheOrderFirstMetAndAgainAfterAClear) {
    group_index index;
    // Keys of every sign and far apart, more of them than the table first has room for, each met
    // twice.
    std::vector<int> keys;
    for (int i = 0; i < 300; ++i) {
        keys.push_back(i % 2 == 0 ? i * 7919 : -i);
    }
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(index.number_of(keys[i]), i);
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(index.number_of(keys[i]), i);
        }
        EXPECT_EQ(index.size(), keys.size());
        index.clear();
        EXPECT_EQ(index.size(), 0u);
        // After a clear the keys are new again, met now in the other order.
        std::reverse(keys.begin(), keys.end());
    }
}

} // namespace
} // namespace nethist
