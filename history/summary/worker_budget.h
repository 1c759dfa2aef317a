// How many workers of a network or node summary go on reading: each keeps, for its segment, a
// place for every node of the summary and the totals of the nodes its segment has calls of, so
// the more distinct nodes an archive has, the fewer workers (down to one) take further segments,
// and what they keep together stays within a budget of memory.
#pragma once

#include <cstddef>

namespace nethist {

// The workers of a network or node summary together keep at most about this much: 12 workers up
// to some 16000 distinct nodes in each segment, or 500000 distinct nodes in all.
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
