// The rows of a network or node summary reordered and cut to the top ones, ties in name order.
#include "summary/row_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calendar/calendar.h"

namespace nethist {
namespace {

summary_row row(std::string label, double k_sent, double k_received, std::uint64_t calls,
                double minutes) {
    summary_row r;
    r.name = std::move(label);
    r.network = "Tidewire";
    r.k_sent = k_sent;
    r.k_received = k_received;
    r.calls_to = calls;
    r.calls_from = 1;
    r.minutes_to = minutes;
    r.minutes_from = 0.5;
    r.cps_sum = 1000.0 * static_cast<double>(calls);
    r.rated_calls = calls;
    r.cps_average = calls > 0 ? 1000 : 0;
    r.nodes = 1;
    r.first_day = day_number({1994, 3, 10 + (r.name.back() - '0')});
    r.last_day = r.first_day;
    return r;
}

// Rows in name order; b, c and d tie on kilobytes, a and c on calls, c and d on minutes.
summary sample() {
    summary s;
    s.by = grouping::node;
    s.rows = {row("00001", 10, 0, 5, 1), row("00002", 30, 10, 2, 9), row("00003", 40, 0, 5, 3),
              row("00004", 0, 40, 1, 3), row("00005", 50, 1, 0, 0)};
    return s;
}

std::string labels(const summary& s) {
    std::string text;
    for (const summary_row& r : s.rows) {
        text += (text.empty() ? "" : " ") + (r.others ? std::string("others") : r.name);
    }
    return text;
}

TEST(RowOrder, NamesAndStableOrders) {
    EXPECT_EQ(row_order_named("kilobytes"), row_order::kilobytes);
    EXPECT_EQ(row_order_named("name"), row_order::name);
    EXPECT_FALSE(row_order_named("Calls"));
    EXPECT_FALSE(row_order_named(""));
    const struct {
        row_order order;
        const char* labels;
    } cases[] = {
        {row_order::name, "00001 00002 00003 00004 00005"},
        {row_order::kilobytes, "00005 00002 00003 00004 00001"},
        {row_order::calls, "00001 00003 00002 00004 00005"},
        {row_order::minutes, "00002 00003 00004 00001 00005"},
    };
    for (const auto& c : cases) {
        summary s = sample();
        order_rows(s, c.order);
        EXPECT_EQ(labels(s), c.labels);
    }
}

TEST(RowOrder, TopRowsThenOthersHoldingTheRest) {
    const struct {
        std::size_t top;
        row_order order;
        const char* labels;
    } cases[] = {
        {2, row_order::kilobytes, "00005 00002 others"},
        {2, row_order::name, "00002 00005 others"}, // the top by kilobytes, in name order
        {3, row_order::calls, "00001 00003 00002 others"},
        {1, row_order::minutes, "00002 others"},
        {4, row_order::kilobytes, "00005 00002 00003 00004 others"},
        {5, row_order::kilobytes, "00005 00002 00003 00004 00001"}, // nothing left: no others
        {9, row_order::name, "00001 00002 00003 00004 00005"},
    };
    for (const auto& c : cases) {
        summary s = sample();
        keep_top_rows(s, c.top, c.order);
        EXPECT_EQ(labels(s), c.labels) << c.top;
    }

    summary s = sample();
    keep_top_rows(s, 2, row_order::kilobytes);
    const summary_row& others = s.rows.back();
    EXPECT_TRUE(others.name.empty());
    EXPECT_EQ(others.calls_to, 5u + 1 + 5);
    EXPECT_EQ(others.calls_from, 3u);
    EXPECT_EQ(others.k_sent, 50);
    EXPECT_EQ(others.k_received, 40);
    EXPECT_EQ(others.minutes_to, 7);
    EXPECT_EQ(others.minutes_from, 1.5);
    EXPECT_EQ(others.cps_average, 1000);
    EXPECT_EQ(others.nodes, 3u);
    EXPECT_EQ(others.first_day, day_number({1994, 3, 11}));
    EXPECT_EQ(others.last_day, day_number({1994, 3, 14}));
}

// A measure that is not a number ranks below every other, in the order and in the top rows; the
// top places are the same whatever the rows held.
TEST(RowOrder, AFigureThatIsNotANumberRanksLast) {
    summary s = sample();
    s.rows[4].k_sent = std::nan("");
    summary ordered = s;
    order_rows(ordered, row_order::kilobytes);
    EXPECT_EQ(labels(ordered), "00002 00003 00004 00001 00005");
    summary top = s;
    keep_top_rows(top, 3, row_order::kilobytes);
    EXPECT_EQ(labels(top), "00002 00003 00004 others");
    EXPECT_EQ(top_row_places(s, 2, row_order::kilobytes), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(top_row_places(s, 9, row_order::calls), (std::vector<std::size_t>{0, 2, 1, 3, 4}));
    EXPECT_TRUE(top_row_places(s, 0, row_order::minutes).empty());
}

TEST(RowOrder, OthersAverageTheRatesOfTheCallsThatHadOne) {
    summary s = sample();
    s.rows[0].cps_sum = 3000; // 5 rated calls at 600
    s.rows[0].cps_average = 600;
    s.rows[3].rated_calls = 0; // a node whose calls had no rate
    s.rows[3].cps_sum = 0;
    s.rows[3].cps_average = 0;
    keep_top_rows(s, 2, row_order::kilobytes);
    // 00003 (5 calls at 1000), 00004 (none rated), 00001 (5 at 600)
    EXPECT_EQ(s.rows.back().cps_average, 800);
}

} // namespace
} // namespace nethist
