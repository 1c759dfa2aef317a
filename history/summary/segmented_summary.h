// The summary of an archive read in segments by several workers at once (archive_scan): each
// worker totals the calls of its current segment on its own, and at the end of the segment (the
// segments in file order) those totals join the summary's. Kilobytes, rates and minutes are sums
// of whole numbers of kilobytes, characters per second and tenths of a minute wherever the fields
// hold such numbers (netcollect's records always do), which are exact in any order; any other
// value is added in the order of the calls within a segment and of the segments, so the summary
// is the same whatever the number of workers. The distinct nodes of every group are exact in any
// order of the calls, in one reading of them.
#pragma once

#include <memory>
#include <span>

#include "archive/call_record.h"
#include "archive/node_index.h"
#include "archive/selection.h"
#include "summary/summary.h"
#include "summary/worker_budget.h"

namespace nethist {

// Past this size (4096 calls), or two calls for each group of its segment where that is more, a
// worker's calls of its segment join their groups' sets of nodes before the segment ends, so
// that what a worker keeps for them stays small whatever the size of its segments.
inline constexpr std::size_t kept_node_bytes = std::size_t{32} << 10;

class segmented_summary {
  public:
    segmented_summary(grouping by, bool rounded, unsigned workers,
                      std::size_t node_bytes_kept = kept_node_bytes,
                      std::size_t budget_bytes = worker_budget_bytes);
    ~segmented_summary();
    segmented_summary(const segmented_summary&) = delete;
    segmented_summary& operator=(const segmented_summary&) = delete;

    // Nodes whose keys have the same text under `naming` are totalled as one (set before the
    // first call).
    void set_naming(node_naming naming);

    // Totals the calls that `select` takes of a block of whole records of the worker's segment;
    // gives what the records held beside the calls (record_tally). Workers call it at the same
    // time, worker 0 alone for the first segment (the threads' contract, archive_scan.h): it then
    // puts the nodes in the shared table itself, which keeps no second copy.
    record_tally add_records(unsigned worker, std::span<const char> records,
                             const selection& select);
    // Adds the worker's totals to the summary's, in the first turn of the segment's end. Gives how
    // many workers should go on reading (the workers numbered below it): fewer as a network or node
    // summary shows more distinct nodes, for each of which each of its workers keeps a place.
    unsigned end_segment(unsigned worker);

    // The summary, once every segment has ended.
    summary finish();

  private:
    struct state;
    std::unique_ptr<state> state_;
};

} // namespace nethist
