// The consumer of a run that judges link health: the calls gathered per node by the workers, the
// nodes judged at the run's "now", and the report written as a table, CSV, JSON, the check's
// status line, the metrics file or the page.
#pragma once

#include <cstdio>
#include <memory>

#include "call_consumer.h"
#include "options.h"
#include "output/progress.h"

namespace nethist {

// The link health of `options` written as `form`; `out` is standard output; the calls are judged
// at the run's now, and read by `workers` workers at most.
std::unique_ptr<call_consumer> make_health_consumer(const run_options& options, health_form form,
                                                    std::FILE* out, progress_line& progress,
                                                    unsigned workers);

} // namespace nethist
