// The summary of whole records held in memory, totalled in one segment by one worker.
#pragma once

#include <span>

#include "archive/selection.h"
#include "summary/segmented_summary.h"

namespace nethist {

inline summary summary_of_records(grouping by, bool rounded, std::span<const char> records) {
    segmented_summary totals(by, rounded, 1);
    totals.add_records(0, records, selection{});
    totals.end_segment(0);
    return totals.finish();
}

} // namespace nethist
