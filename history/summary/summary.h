// The summary: the selected calls totalled per group, one row per group in time order (networks
// and nodes in the report's order: by network name, then node number), and a row of totals.
//
// Per row: calls to and from the remote nodes, kilobytes sent and received, minutes to and from,
// the average characters per second of the calls that had a rate (vantor's Av.cps), and for time
// and network rows the number of distinct nodes (network and node number) called or calling; for
// node rows the dates of the first and the last call. The totals row has all of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/call_record.h"
#include "archive/selection.h"

namespace nethist {

enum class grouping { year, month, week, day, hour, weekday, network, node };

// "year", "month", ...; nothing for another text.
std::optional<grouping> grouping_named(std::string_view name);
std::string_view grouping_name(grouping by);
constexpr bool is_time_grouping(grouping by) {
    return by != grouping::network && by != grouping::node;
}

struct summary_row {
    std::string label; // "1994", "1994-03", "1994-W11", "1994-03-14", "14:00-14:59", "Monday", the
                       // network name, or for node rows the node number "00417"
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
    std::string first_date;        // ISO date of the first call: node rows and the totals
    std::string last_date;         // ISO date of the last call: node rows and the totals
    bool others = false;           // the row of the groups after the top ones (--top)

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

// Totals the calls of an archive read in segments by several workers at once (archive_scan): each
// worker totals the calls of its current segment on its own, and at the end of the segment (the
// segments in file order) those totals join the summary's. Kilobytes, rates and minutes are sums
// of whole numbers of kilobytes, characters per second and tenths of a minute wherever the fields
// hold such numbers (netcollect's records always do), which are exact in any order; any other
// value is added in the order of the calls within a segment and of the segments, so the summary
// is the same whatever the number of workers.
class segmented_summary {
  public:
    segmented_summary(grouping by, bool rounded, unsigned workers);
    ~segmented_summary();
    segmented_summary(const segmented_summary&) = delete;
    segmented_summary& operator=(const segmented_summary&) = delete;

    // Totals the calls that `select` takes of a block of whole records of the worker's segment;
    // gives what the records held beside the calls (record_tally). Workers may call it
    // at the same time, but until the first segment has ended only worker 0 may (as scan_archive
    // has it): it alone then puts the nodes in the shared table, which keeps no second copy.
    record_tally add_records(unsigned worker, std::span<const char> records,
                             const selection& select);
    // Totals one call of the worker's segment.
    void add_call(unsigned worker, const call& c);
    // Adds the worker's totals to the summary's; one worker at a time, in the order of the
    // segments.
    void end_segment(unsigned worker);
    // How many workers should go on reading: every worker keeps a number for each node of the
    // shared table, so the more distinct nodes the archive has, the fewer of them (down to one)
    // take further segments. Lowered as segments end.
    const std::atomic<unsigned>& worker_limit() const;

    // The summary, once every segment has ended. Where the archive turns out not to be in time
    // order, the distinct nodes of each time group are counted again from the calls of `source`;
    // nothing when that fails.
    std::optional<summary> finish(const call_source& source);

  private:
    struct state;
    std::unique_ptr<state> state_;
};

} // namespace nethist
