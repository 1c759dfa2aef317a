// Decides how many workers of a summary go on, from the memory each keeps for its segment.
#include "summary/worker_budget.h"

#include <algorithm>

namespace nethist {

worker_budget::worker_budget(unsigned workers, std::size_t budget_bytes)
    : budget_bytes_(budget_bytes), workers_(std::max(workers, 1u)), limit_(workers_) {}

unsigned worker_budget::after_segment(std::size_t worker_bytes) {
    const std::size_t fit = budget_bytes_ / std::max<std::size_t>(worker_bytes, 1);
    limit_ = std::min(limit_, static_cast<unsigned>(std::clamp<std::size_t>(fit, 1, workers_)));
    return limit_;
}

} // namespace nethist
