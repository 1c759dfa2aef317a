// The named outputs of nethist (--html FILE, --prometheus FILE and any later output to a named
// file) are written whole by files::write_file_whole (whole_file.h): a temporary file beside FILE,
// flushed to disk and renamed over it. The run refuses a named output that is the archive itself.
#pragma once

#include <cstdio>
#include <filesystem>

#include "platform.h"
#include "whole_file.h"

namespace nethist {

using files::write_file_whole;
using files::write_result;

// True when `path` names the very file that the open stream `file` is, by identity rather than
// by name: another name, a link or /dev/stdout that leads to it are the same file.
bool is_same_file(const std::filesystem::path& path, std::FILE* file);

} // namespace nethist
