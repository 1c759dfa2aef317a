// The run of nethist: reads the options, opens the cumulative log for reading only (under a
// shared lock, so that a netcollect run appending to it waits or is waited for), and writes the
// chosen output of the selected calls to `out`, messages and warnings to `err`.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

#include "calendar/calendar.h"
#include "exit_status.h"

namespace nethist {

// The exit status (exit_status.h), or a monitoring check's status.
int run(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err);

// The machine's local time from the clock, which a run reads once, at its start, and judges
// times against unless --now gives another moment. Archive times are the local times the records
// hold, so the two compare directly.
date_time clock_now();

} // namespace nethist
