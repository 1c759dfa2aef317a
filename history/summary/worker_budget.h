// How many workers of a summary go on reading: each keeps, for its segment, numbers for the nodes
// it met (their totals, or a bit per node for each group), so the more distinct nodes an archive
// has, the fewer workers (down to one) take further segments, and their numbers together stay
// within a budget of memory.
#pragma once

#include <cstddef>

namespace nethist {

// The workers of a summary together keep at most about this much for their numbers of the nodes:
// 12 workers of a month summary up to several hundred thousand nodes, 2 of a node summary up to
// some 13000.
inline constexpr std::size_t worker_budget_bytes = std::size_t{2} << 20;

class worker_budget {
  public:
    explicit worker_budget(unsigned workers);

    // After a segment of a worker that kept `worker_bytes` for it: how many workers go on, never
    // more than before and at least one.
    unsigned after_segment(std::size_t worker_bytes);
    unsigned limit() const {
        return limit_;
    }

  private:
    unsigned workers_;
    unsigned limit_;
};

} // namespace nethist
