// Nodes told apart by the text they show: the link health's nodes of one text joined, and the
// rows of a summary of one shown name.
#include "output/shown_nodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace nethist {
namespace {

node_key key_of(const std::string& network, const std::string& node) {
    std::string bytes = network;
    bytes.resize(record_layout::network.width, ' ');
    bytes += node;
    node_key key{};
    std::memcpy(key.data(), bytes.data(), key.size());
    return key;
}

node_tally calls_of(const node_key& key, std::vector<int> days, std::uint64_t to) {
    node_tally n;
    n.node = key;
    n.days = std::move(days);
    n.last = {n.days.back(), 3600};
    n.calls_to = to;
    n.archive_calls_to = to;
    n.archive_k_sent = 10.0 * static_cast<double>(to);
    return n;
}

TEST(ShownNodes, NamesThatShowTheSameAreOneNode) {
    const text_encoding e = text_encoding::automatic;
    // Code page 437 and UTF-8; a NUL and a literal U+2400; two C1 controls.
    EXPECT_EQ(shown_node_name(key_of("Z\x81rich", "00417"), e),
              shown_node_name(key_of("Z\xC3\xBCrich", "00417"), e));
    EXPECT_EQ(shown_node_name(key_of(std::string("A\0", 2), "00001"), e),
              shown_node_name(key_of("A\xE2\x90\x80", "00001"), e));
    EXPECT_EQ(shown_node_name(key_of("B\xC2\x85", "00001"), e),
              shown_node_name(key_of("B\xC2\x9B", "00001"), e));
    // The parts stay apart, and the node counts.
    EXPECT_NE(shown_node_name(key_of("Z\x81rich", "00417"), e),
              shown_node_name(key_of("Z\x81rich", "00418"), e));
    EXPECT_NE(shown_node_name(key_of("AB", "00001"), e), shown_node_name(key_of("A", "B0000"), e));

    const node_key utf8 = key_of("Z\xC3\xBCrich", "00417");
    const node_key cp437 = key_of("Z\x81rich", "00417");
    const node_key other = key_of("Corvanet", "00417");
    const std::vector<node_tally> joined = one_per_shown_node(
        {calls_of(utf8, {10, 12, 20}, 3), calls_of(other, {5}, 1), calls_of(cp437, {11, 12}, 2)},
        e);
    ASSERT_EQ(joined.size(), 2U);
    EXPECT_EQ(joined[0].node, other);
    EXPECT_EQ(joined[1].node, cp437); // the smaller key: 0x81 before 0xC3
    EXPECT_EQ(joined[1].days, (std::vector<int>{10, 11, 12, 20}));
    EXPECT_EQ(joined[1].last.day, 20);
    EXPECT_EQ(joined[1].calls_to, 5U);
    EXPECT_EQ(joined[1].archive_calls_to, 5U);
    EXPECT_EQ(joined[1].archive_k_sent, 50.0);
}

TEST(ShownNodes, RowsOfOneShownNameJoin) {
    summary s;
    s.by = grouping::network;
    s.rows.resize(3);
    s.rows[0].name = "Z\xC3\xBCrich";
    s.rows[1].name = "Corvanet";
    s.rows[2].name = "Z\xC3\xBCrich";
    s.rows[0].calls_to = 2;
    s.rows[0].cps_sum = 2400;
    s.rows[0].rated_calls = 1;
    s.rows[0].nodes = 1;
    s.rows[0].first_day = 10;
    s.rows[0].last_day = 12;
    s.rows[2].calls_from = 1;
    s.rows[2].cps_sum = 1200;
    s.rows[2].rated_calls = 1;
    s.rows[2].nodes = 2;
    s.rows[2].first_day = 8;
    s.rows[2].last_day = 9;
    join_rows_of_one_name(s);
    ASSERT_EQ(s.rows.size(), 2U);
    EXPECT_EQ(s.rows[0].name, "Z\xC3\xBCrich");
    EXPECT_EQ(s.rows[0].calls(), 3U);
    EXPECT_EQ(s.rows[0].cps_average, 1800.0);
    EXPECT_EQ(s.rows[0].nodes, 3U);
    EXPECT_EQ(s.rows[0].first_day, 8);
    EXPECT_EQ(s.rows[0].last_day, 12);
    EXPECT_EQ(s.rows[1].name, "Corvanet");
    // Time rows are groups of their own whatever they are called.
    s.by = grouping::month;
    s.rows.push_back(s.rows[1]);
    join_rows_of_one_name(s);
    EXPECT_EQ(s.rows.size(), 3U);
}

} // namespace
} // namespace nethist
