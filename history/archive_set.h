// The archives a run reads: every FILE in the order given, each opened and locked as a reader
// of netlog.vtb opens it (archive/archive_file.h), and none the file that the output writes.
// Every file is opened before the first is read, so that a file that cannot be opened ends the
// run before any output; they stay open and locked until the run ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "options.h"

namespace nethist {

// Opens the archive `name` for reading and refuses it when it is the file the output writes:
// nothing when it is open, else the message already said on `err`. A check waits for another
// run's lock only so long; every other output waits, saying so after about a second.
std::optional<std::string> open_checked(const run_options& options, archive_file& archive,
                                        const std::string& name, std::FILE* err);

struct opened_archives {
    std::vector<archive_file> files;  // in the order given, each open
    std::optional<std::string> error; // the message already said, when one could not be opened
};

// Every file of options.files opened with open_checked, in their order, up to the first that
// could not be.
opened_archives open_archives(const run_options& options, std::FILE* err);

// The bytes of all the archives; a pipe counts as none.
std::uintmax_t total_size(std::span<const archive_file> archives);

} // namespace nethist
