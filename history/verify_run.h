// The run of nethist --verify FILE...: every archive named opened, locked and checked record by
// record by `threads` threads (one through a pipe), in the order given, the runs appended twice
// across them found, and the report written to standard output. The archives are only read.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "archive_run.h"
#include "options.h"

namespace nethist {

struct verify_run_end {
    // exit_status::ok when nothing was found, damage_found when anything was, failure when an
    // archive could not be opened or read to its end or the report not written.
    int status = 0;
    std::optional<std::string> error; // the first error's message, already said
};

verify_run_end verify_archives(const run_options& options, verify_form form, unsigned threads,
                               const archive_opener& open, std::FILE* out, std::FILE* err);

} // namespace nethist
