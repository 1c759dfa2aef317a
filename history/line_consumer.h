// The consumer of a run that writes the selected calls one per line (the list, the CSV of the
// calls, JSON Lines, net.log lines): every worker gathers the lines of its segment and writes them
// out in its turn, so that they come in the order of the file.
#pragma once

#include <cstdio>
#include <memory>

#include "call_consumer.h"
#include "options.h"

namespace nethist {

// The selected calls of `options` written as `form`; the lines go to `out`, written by `workers`
// workers at most.
std::unique_ptr<call_consumer> make_line_consumer(const run_options& options, call_form form,
                                                  std::FILE* out, unsigned workers);

} // namespace nethist
