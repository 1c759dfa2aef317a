// What netcollect does with its command line: it takes no arguments and ignores those given, but
// answers --help and --version as every command-line tool does, reading and writing no file.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

namespace netcollect {

// Where an argument is --help or --version (the first such one counts): the usage or the version
// written to `out` and the exit status, 0, or 2 when `out` could not be written. Nothing for any
// other arguments: the run collects as it always does.
std::optional<int> answer_help_or_version(std::span<const std::string_view> args, std::FILE* out);

} // namespace netcollect
