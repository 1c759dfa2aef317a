// The summary: the selected calls totalled per group, one row per group in time order (networks
// and nodes in the report's order: by network name, then node number), and a row of totals.
//
// Per row: calls to and from the remote nodes, kilobytes sent and received, minutes to and from,
// the average characters per second of the calls that had a rate (vantor's Av.cps), and for time
// and network rows the number of distinct nodes (network and node number) called or calling; for
// node rows the days of the first and the last call. The totals row has all of them. Groups and
// days are kept as numbers; the writers make their texts.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/call_record.h"
#include "summary/grouping.h"

namespace nethist {

struct summary_row {
    int group = 0;       // time rows: the group's number (group_key), which group_label writes
    std::string name;    // network rows: the network name; node rows: the node number "00417"
    std::string network; // node rows: the node's network; empty otherwise
    std::uint64_t calls_to = 0;
    std::uint64_t calls_from = 0;
    double k_sent = 0;
    double k_received = 0;
    double minutes_to = 0; // as read, or rounded up per call with --rounded
    double minutes_from = 0;
    double cps_average = 0;        // over the calls with a rate other than 0; 0 when none had one
    double cps_sum = 0;            // the rates of those calls added up
    std::uint64_t rated_calls = 0; // the calls with a rate other than 0
    std::uint64_t nodes = 0;       // distinct nodes: time and network rows, and the totals
    int first_day = INT_MAX;       // day numbers of the first and the last call: node rows and
    int last_day = INT_MIN;        // the totals; first_day > last_day when there is no call
    bool others = false;           // the row of the groups after the top ones (--top)

    std::uint64_t calls() const {
        return calls_to + calls_from;
    }
    double minutes() const {
        return minutes_to + minutes_from;
    }
    bool has_days() const {
        return first_day <= last_day;
    }
};

struct summary {
    grouping by = grouping::month;
    bool rounded = false;
    std::vector<summary_row> rows;
    summary_row totals;
};

// The label of the totals row.
inline constexpr std::string_view totals_label = "Grand Totals";

// The text that names a row of a summary by `by`: the group's label, the network name, or the
// node number.
std::string row_label(grouping by, const summary_row& row);

// The sums of some calls, as they are added up, with the distinct nodes kept apart (they do not
// add up).
struct call_totals {
    double k_sent = 0;
    double k_received = 0;
    double cps_sum = 0;
    double tenths_to = 0; // minutes to, in tenths
    double tenths_from = 0;
    std::uint64_t cps_calls = 0;
    std::uint64_t calls_to = 0;
    std::uint64_t calls_from = 0;
    int first_day = INT_MAX;
    int last_day = INT_MIN;

    // Without a branch on the call's fields (the direction and whether it had a rate are as good
    // as random): adding 0 to a sum of tenths leaves it as it was, bit for bit, unless the sum is
    // -0, which a sum that starts at +0 and adds tenths of 0 or more never is; and any other sum
    // keeps its value, so each sum is the one adding only its own calls gives.
    void add(const call& c, double tenths) {
        k_sent += c.k_sent;
        k_received += c.k_received;
        cps_sum += c.cps;
        cps_calls += static_cast<std::uint64_t>(c.cps != 0);
        const auto to = static_cast<std::uint64_t>(c.to_call);
        tenths_to += c.to_call ? tenths : 0.0;
        tenths_from += c.to_call ? 0.0 : tenths;
        calls_to += to;
        calls_from += 1 - to;
        first_day = std::min(first_day, c.day);
        last_day = std::max(last_day, c.day);
    }
    void add(const call_totals& t);
};

// The figures of `row` added to those of `into` (its average rate made anew): everything adds up,
// the dates widen. Network rows count the nodes of one network, so that the counts of different
// networks add up.
void add_to_row(summary_row& into, const summary_row& row);

// The row of `t`, with `nodes` distinct nodes.
summary_row row_of(const call_totals& t, std::uint64_t nodes);

} // namespace nethist
