// The consumer of a run that writes a summary: the calls totalled per group by the workers, then
// the summary written as a text table, as CSV or as an HTML page.
#pragma once

#include <cstdio>
#include <memory>

#include "call_consumer.h"
#include "options.h"
#include "output/progress.h"

namespace nethist {

// The summary of `options` written as `form`; `out` is standard output; `progress` is cleared
// before the summary is written. The summary is read by `workers` workers at most.
std::unique_ptr<call_consumer> make_summary_consumer(const run_options& options, summary_form form,
                                                     std::FILE* out, progress_line& progress,
                                                     unsigned workers);

} // namespace nethist
