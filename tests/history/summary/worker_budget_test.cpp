/*
 * Checks how the bytes reported after a segment lower the worker limit. The calls share one budget
 * object, so each expectation builds on the limit left before it.
 */
#include "summary/worker_budget.h"

#include <gtest/gtest.h>

namespace nethist {
namespace {

TEST(WorkerBudget, AsManyWorkersAsTheBudgetHoldsNeverMoreThanBefore) {
    worker_budget budget(12);
    EXPECT_EQ(budget.limit(), 12u);
    EXPECT_EQ(budget.after_segment(0), 12u);
    EXPECT_EQ(budget.after_segment(worker_budget_bytes / 12), 12u);
    EXPECT_EQ(budget.after_segment(worker_budget_bytes / 5), 5u);
    EXPECT_EQ(budget.after_segment(100), 5u); // a small segment later raises it no more
    // Not even one such segment fits, yet one worker stays.
    EXPECT_EQ(budget.after_segment(worker_budget_bytes * 4), 1u);
    EXPECT_EQ(worker_budget(0).limit(), 1u);
}

} // namespace
} // namespace nethist
