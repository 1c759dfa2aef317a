// The run of nethist --vtb FILE: every archive named read in the order given, by `threads`
// threads each, where its selected records stand noted, and then the records written to FILE
// whole, read again from the archives (kept open and locked until then), in the order netcollect
// keeps and each once (output/archive_output.h). What each archive left out
// (damage, as every output reads it) is said under its name; the doubles left out after.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "archive/archive_file.h"
#include "options.h"

namespace nethist {

// Opens the archive of that name for reading and checks that it is not the output file: nothing
// when it is open, else the message already said.
using archive_opener =
    std::function<std::optional<std::string>(archive_file& archive, const std::string& name)>;

struct archive_run_end {
    int status = 0;
    std::optional<std::string> error; // the first error's message
};

archive_run_end write_archive(const run_options& options, archive_form form, unsigned threads,
                              const archive_opener& open, std::FILE* err);

} // namespace nethist
