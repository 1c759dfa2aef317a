// How many workers of a summary go on reading: each keeps, for its segment, what grows with the
// archive (for a network or node summary a place for every node of the summary and the totals
// of the nodes its segment has calls of; for a summary by time the sums of each group its
// segment has calls of), so the more distinct nodes, or groups in each segment, an archive has,
// the fewer workers (down to one) take further segments, and what they keep together stays within
// a budget of memory.
#pragma once

#include <cstddef>

namespace nethist {

// The workers of a summary together keep at most about this much: 12 workers of a node summary
// while each keeps under 1.4 MiB, 4 bytes for every node and 76 for each node of its segment
// (10000 nodes: 800 KiB); 12 of a day summary of calls in no order up to some 20 years of days.
inline constexpr std::size_t worker_budget_bytes = std::size_t{16} << 20;

class worker_budget {
  public:
    explicit worker_budget(unsigned workers, std::size_t budget_bytes = worker_budget_bytes);

    // After a segment of a worker that kept `worker_bytes` for it: how many workers go on, never
    // more than before and at least one.
    unsigned after_segment(std::size_t worker_bytes);
    unsigned limit() const {
        return limit_;
    }

  private:
    std::size_t budget_bytes_;
    unsigned workers_;
    unsigned limit_;
};

} // namespace nethist
