// The collector: appends every call of the three daily logs that is newer than the newest call
// already stored to the cumulative log netlog.vtb.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "exit_status.h"

namespace netcollect {

// Read in this order: the oldest day first.
inline constexpr std::array<std::string_view, 3> daily_log_names = {"netdat2.log", "netdat1.log",
                                                                    "netdat0.log"};
inline constexpr std::string_view cumulative_log_name = "netlog.vtb";

struct collect_result {
    int status = exit_status::ok;
    std::string diagnostic; // for standard error; empty when all went well
};

// Collects the daily logs of `directory` into the netlog.vtb beside them. Once the first daily log
// is open, netlog.vtb is opened (created when missing) and locked exclusively for the rest of the
// run; a second run waits for the lock. The newest stored key is read afresh under the lock before
// each daily log and stays fixed while that log is read. What was appended is on stable storage
// before the lock goes. The first daily log that cannot be opened, and any failure to append to
// netlog.vtb or to flush it, ends the run with exit_status::failure; what was appended before
// stays. The newest stored key is that of the last record of netlog.vtb by the rule of records
// (record_rule.h); what a power cut or a killed run left after it (parts of records among NUL
// bytes) is cut off before the first record is appended, NUL bytes among it said in one line on
// `notices` (as is a wait for the lock), and the run goes on as usual. A netlog.vtb that is no
// regular file (a pipe, a device) is refused before it is opened, and one whose end is no record
// nor the torn start of the records this run appends (text appended by mistake), or whose damage
// just before its end would hide the records appended there, is left as it is: each ends the run
// with exit_status::failure and a line that says why.
collect_result collect_daily_logs(const std::filesystem::path& directory, std::FILE* notices);

// The program: collects in the current directory, prints the diagnostic, if any, to standard
// error and returns the exit status.
int run();

} // namespace netcollect
