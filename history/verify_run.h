// The run of nethist --verify: the whole archive, open and locked, checked record by record by
// `threads` threads (one through a pipe), and the report written to standard output. The archive
// is only read.
#pragma once

#include <cstdio>

#include "archive/archive_file.h"
#include "options.h"

namespace nethist {

// exit_status::ok when nothing was found, damage_found when anything was, failure (after the
// message) when the archive could not be read to its end or the report not written.
int verify_archive(const run_options& options, verify_form form, const archive_file& archive,
                   unsigned threads, std::FILE* out, std::FILE* err);

} // namespace nethist
