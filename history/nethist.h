// The run of nethist: reads the options, opens the cumulative log for reading only (under a
// shared lock, so that a netcollect run appending to it waits or is waited for), and writes the
// chosen output of the selected calls to `out`, messages and warnings to `err`.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace nethist {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 2; // a bad option or date, a file not opened, read or written

int run(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err);

} // namespace nethist
