// The run of the link health outputs: the archive read into a tally per worker, the nodes judged
// at the run's "now", and the report written as the table, CSV, the check line or the metrics.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "health/link_health.h"
#include "options.h"
#include "output/progress.h"

namespace nethist {

// The calls of the archive judged at `now`: nothing after a read error. `scanned` is what the
// reading found, for the run's warnings.
std::optional<health_report> gather_health(const run_options& options, moment now,
                                           std::FILE* archive, archive_reader& reader,
                                           const scan_plan& plan, progress_line& progress,
                                           scan_result& scanned);

// What writing the report came to.
enum class health_written { written, not_created, not_written };

// Writes the report as the options ask: the table or CSV to `out`, the check line to `out` (its
// exit status in `status`), the metrics to the file of --prometheus.
health_written write_health(const run_options& options, const health_report& report, std::FILE* out,
                            int& status);

} // namespace nethist
