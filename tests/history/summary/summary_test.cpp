/*
 * Feeds small hand-built archives to the summary code and checks the rows that come out: their
 * labels and order, call counts, kilobytes, minutes, distinct nodes, and first and last days.
 * Records made by call_on are joined into one run of bytes by source_of, then totalled by
 * summarise in a single segment with one worker. The helper labels turns the rows into text, so
 * that the groups and their order are compared in one step.
 */
#include "summary_of_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "records.h"

namespace nethist {
namespace {

using history_test::record;

// Records held in memory, one after the other.
struct memory_source {
    std::string bytes;
};

memory_source source_of(const std::vector<record>& records) {
    memory_source s;
    for (const record& r : records) {
        s.bytes += r.bytes();
    }
    return s;
}

summary summarise(const memory_source& s, grouping by, bool rounded = false) {
    return summary_of_records(by, rounded, s.bytes);
}

// Node rows carry their network apart from the label, as the same number can occur in two
// networks, and it is appended here. Rows of the other groupings leave it empty and give the bare
// label.
std::vector<std::string> labels(const summary& s) {
    std::vector<std::string> result;
    for (const summary_row& row : s.rows) {
        const std::string label = row_label(s.by, row);
        result.push_back(row.network.empty() ? label : label + " " + row.network);
    }
    return result;
}

// Fields not set here keep the defaults of record, so a test that sums kilobytes or minutes
// without setting them depends on those defaults.
record call_on(const char* date, const char* time, const char* node,
               const char* network = "Corvanet", const char* direction = "To") {
    record r;
    r.date = date;
    r.time = time;
    r.node = node;
    r.network = network;
    r.direction = direction;
    return r;
}

// Calls over a century change, on several days, hours and nodes.
std::vector<record> mixed_calls() {
    return {
        call_on("99/12/31", "23:10:00", "00417", "Corvanet", "To"),
        call_on("99/12/31", "23:50:00", "00003", "Corvanet", "Fr"),
        call_on("00/01/01", "00:05:00", "00417", "Corvanet", "To"),
        call_on("00/01/01", "00:30:00", "  417", "Meshlink", "Fr"),
        call_on("00/01/03", "09:00:00", "00731", "Meshlink", "To"),
        call_on("00/02/29", "23:59:59", "00417", "Corvanet", "Fr"),
        call_on("01/03/01", "09:15:00", "00961", "Tide", "To"),
        call_on("01/03/05", "14:00:00", "00012", "Tidewire", "To"),
    };
}

// A group without calls gets no row, which is why Wednesday and Sunday are missing below. The
// two-digit years must be read across the century, 99 as 1999 and 00 as 2000, for the rows to come
// out in this order.
TEST(Summary, TimeGroupsInTimeOrderWithTheirLabels) {
    memory_source s = source_of(mixed_calls());
    EXPECT_EQ(labels(summarise(s, grouping::year)),
              (std::vector<std::string>{"1999", "2000", "2001"}));
    EXPECT_EQ(labels(summarise(s, grouping::month)),
              (std::vector<std::string>{"1999-12", "2000-01", "2000-02", "2001-03"}));
    // ISO weeks: 1999-12-31 and 2000-01-01 are in the last week of 1999, 2000-01-03 begins the
    // first of 2000.
    EXPECT_EQ(
        labels(summarise(s, grouping::week)),
        (std::vector<std::string>{"1999-W52", "2000-W01", "2000-W09", "2001-W09", "2001-W10"}));
    EXPECT_EQ(labels(summarise(s, grouping::day)),
              (std::vector<std::string>{"1999-12-31", "2000-01-01", "2000-01-03", "2000-02-29",
                                        "2001-03-01", "2001-03-05"}));
    EXPECT_EQ(
        labels(summarise(s, grouping::hour)),
        (std::vector<std::string>{"00:00-00:59", "09:00-09:59", "14:00-14:59", "23:00-23:59"}));
    // 1999-12-31 was a Friday, 2000-01-01 a Saturday, 2000-01-03 a Monday.
    EXPECT_EQ(labels(summarise(s, grouping::weekday)),
              (std::vector<std::string>{"Monday", "Tuesday", "Thursday", "Friday", "Saturday"}));
}

TEST(Summary, NetworksAndNodesInTheReportsOrder) {
    memory_source s = source_of(mixed_calls());
    // A name that begins a longer one comes first, as the report sorts the padded names.
    EXPECT_EQ(labels(summarise(s, grouping::network)),
              (std::vector<std::string>{"Corvanet", "Meshlink", "Tide", "Tidewire"}));
    // Nodes sort by network first and number second, so 00012 of Tidewire comes after 00961 of
    // Tide. The node written with leading spaces is labelled 00417 like the zero-padded one.
    const summary nodes = summarise(s, grouping::node);
    EXPECT_EQ(labels(nodes),
              (std::vector<std::string>{"00003 Corvanet", "00417 Corvanet", "00417 Meshlink",
                                        "00731 Meshlink", "00961 Tide", "00012 Tidewire"}));
    // Row 1 is 00417 of Corvanet by the order just checked: To on 1999-12-31 and 2000-01-01, Fr on
    // 2000-02-29.
    const summary_row& node_417 = nodes.rows[1];
    EXPECT_EQ(node_417.calls_to, 2u);
    EXPECT_EQ(node_417.calls_from, 1u);
    EXPECT_EQ(node_417.first_day, day_number({1999, 12, 31}));
    EXPECT_EQ(node_417.last_day, day_number({2000, 2, 29}));
    EXPECT_EQ(nodes.totals.first_day, day_number({1999, 12, 31}));
    EXPECT_EQ(nodes.totals.last_day, day_number({2001, 3, 5}));
}

TEST(Summary, DistinctNodesPerGroup) {
    memory_source s = source_of(mixed_calls());
    const summary months = summarise(s, grouping::month);
    std::vector<std::uint64_t> nodes;
    for (const summary_row& row : months.rows) {
        nodes.push_back(row.nodes);
    }
    // 2000-01: 00417 of Corvanet and of Meshlink are two nodes, and 00731.
    EXPECT_EQ(nodes, (std::vector<std::uint64_t>{2, 3, 1, 2}));
    // The months add up to 2 + 3 + 1 + 2 = 8, but 00417 of Corvanet called in three of them and
    // counts once in the totals, leaving 6.
    EXPECT_EQ(months.totals.nodes, 6u);
    const summary networks = summarise(s, grouping::network);
    EXPECT_EQ(networks.rows[0].nodes, 2u);
    EXPECT_EQ(networks.rows[1].nodes, 2u);
}

TEST(Summary, TotalsOfACall) {
    record a = call_on("94/03/14", "10:00:00", "00417");
    a.sent = " 12000K";
    a.received = "    3.5";
    a.cps = "2400";
    a.minutes = "12.1";
    record b = call_on("94/03/14", "11:00:00", "00417", "Corvanet", "Fr");
    b.sent = "     4K";
    b.received = "    20K";
    b.cps = "   0";
    b.minutes = " 0.4";
    record c = call_on("94/03/15", "11:00:00", "00961", "Corvanet", "To");
    c.cps = "1200";
    c.minutes = " 1.0";
    memory_source s = source_of({a, b, c});
    for (const bool rounded : {false, true}) {
        const summary result = summarise(s, grouping::month, rounded);
        ASSERT_EQ(result.rows.size(), 1u);
        const summary_row& row = result.rows[0];
        EXPECT_EQ(row.calls_to, 2u);
        EXPECT_EQ(row.calls_from, 1u);
        // Both directions count towards the kilobytes. The third call sets none, so the defaults
        // of record supply the rest: 12000 + 4 + 304 sent and 3.5 + 20 + 177 received.
        EXPECT_EQ(row.k_sent, 12308);
        EXPECT_EQ(row.k_received, 200.5);
        // Rounding takes each call up to a whole minute before adding: 12.1 becomes 13 and 1.0
        // stays 1, giving 14, while 0.4 becomes 1.
        EXPECT_DOUBLE_EQ(row.minutes_to, rounded ? 14 : 13.1);
        EXPECT_DOUBLE_EQ(row.minutes_from, rounded ? 1 : 0.4);
        EXPECT_EQ(row.cps_average, 1800); // the call without a rate does not count
        EXPECT_EQ(row.nodes, 2u);
        EXPECT_EQ(result.totals.calls(), 3u);
    }
}

// With no calls the average rate must be 0 rather than the result of dividing by zero, and the
// totals have no first or last day.
TEST(Summary, NoCalls) {
    memory_source s;
    const summary result = summarise(s, grouping::node);
    EXPECT_TRUE(result.rows.empty());
    EXPECT_EQ(result.totals.calls(), 0u);
    EXPECT_EQ(result.totals.cps_average, 0);
    EXPECT_FALSE(result.totals.has_days());
}

// Leaves out kilobytes received, minutes and the average rate. Kilobytes sent can be compared
// exactly because these calls all keep the same whole default, whose sum does not depend on the
// order.
bool same_rows(const summary& a, const summary& b) {
    if (a.rows.size() != b.rows.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const summary_row& x = a.rows[i];
        const summary_row& y = b.rows[i];
        if (x.group != y.group || x.name != y.name || x.network != y.network ||
            x.calls_to != y.calls_to || x.calls_from != y.calls_from || x.nodes != y.nodes ||
            x.first_day != y.first_day || x.last_day != y.last_day || x.k_sent != y.k_sent) {
            return false;
        }
    }
    return true;
}

// The distinct nodes of an archive out of time order come out as for the same calls in time
// order.
TEST(Summary, AnArchiveOutOfTimeOrderGivesTheSameGroups) {
    std::vector<record> calls;
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        char date[16];
        char time[16];
        char node[8];
        // Each call gets its own date, so the list is in time order whatever hour is drawn. The
        // day moves on with every call, the month every 28 and the year every 336; day 28 exists
        // in every month. Call 1999 falls on 00/12/12.
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", (95 + i / 336) % 100, 1 + i / 28 % 12,
                      1 + i % 28);
        std::snprintf(time, sizeof time, "%02d:%02d:00", static_cast<int>(random() % 24), i % 60);
        std::snprintf(node, sizeof node, "%05d", static_cast<int>(random() % 50));
        calls.push_back(call_on(date, time, node, random() % 2 ? "Corvanet" : "Meshlink"));
    }
    // The ordered list is kept as the reference, and the shuffled copy holds exactly the same
    // calls.
    std::vector<record> shuffled = calls;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const grouping by :
         {grouping::year, grouping::month, grouping::week, grouping::day, grouping::hour,
          grouping::weekday, grouping::network, grouping::node}) {
        memory_source in_order = source_of(calls);
        memory_source out_of_order = source_of(shuffled);
        const summary a = summarise(in_order, by);
        const summary b = summarise(out_of_order, by);
        EXPECT_TRUE(same_rows(a, b)) << grouping_name(by);
        EXPECT_EQ(a.totals.nodes, b.totals.nodes);
    }
}

} // namespace
} // namespace nethist
