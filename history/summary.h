// The summary: the selected calls totalled per group, one row per group in time order (networks
// and nodes in the report's order: by network name, then node number), and a row of totals.
//
// Per row: calls to and from the remote nodes, kilobytes sent and received, minutes to and from,
// the average characters per second of the calls that had a rate (vantor's Av.cps), and for time
// and network rows the number of distinct nodes (network and node number) called or calling; for
// node rows the dates of the first and the last call. The totals row has all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_record.h"

namespace nethist {

enum class grouping { year, month, day, hour, weekday, network, node };

// "year", "month", ...; nothing for another text.
std::optional<grouping> grouping_named(std::string_view name);
std::string_view grouping_name(grouping by);
constexpr bool is_time_grouping(grouping by) {
    return by != grouping::network && by != grouping::node;
}

struct summary_row {
    std::string label;   // "1994", "1994-03", "1994-03-14", "14:00-14:59", "Monday", the network
                         // name, or for node rows the node number "00417"
    std::string network; // node rows: the node's network; empty otherwise
    std::uint64_t calls_to = 0;
    std::uint64_t calls_from = 0;
    double k_sent = 0;
    double k_received = 0;
    double minutes_to = 0; // as read, or rounded up per call with --rounded
    double minutes_from = 0;
    double cps_average = 0;  // over the calls with a rate other than 0; 0 when none had one
    std::uint64_t nodes = 0; // distinct nodes: time and network rows, and the totals
    std::string first_date;  // ISO date of the first call: node rows and the totals
    std::string last_date;   // ISO date of the last call: node rows and the totals

    std::uint64_t calls() const {
        return calls_to + calls_from;
    }
    double minutes() const {
        return minutes_to + minutes_from;
    }
};

struct summary {
    grouping by = grouping::month;
    bool rounded = false;
    std::vector<summary_row> rows;
    summary_row totals;
};

// Hands every selected call to the visitor, from the first to the last; false when the calls
// could not all be read. The summary may ask for them more than once.
using call_visitor = std::function<void(const call&)>;
using call_source = std::function<bool(const call_visitor&)>;

// Totals the calls of `source` by `by`. Nothing when the source failed.
std::optional<summary> build_summary(grouping by, bool rounded, const call_source& source);

} // namespace nethist
