// The state that the stages of one analysis run share.
#pragma once

#include <cstdio>

#include "platform.h"

namespace vantor {

struct run_state {
    int round_times = 0;              // 1: minutes rounded up to whole minutes (switch R)
    std::FILE* report_file = nullptr; // report.net while the report is written
    int day_count = 1;                // days the log covers, both ends counted
    int node_counter = 0;             // node lines written so far, plus one once a call is seen
    std::FILE* console = stdout;      // progress and result texts
    std::FILE* errors = stderr;       // failures
    // The local date and time, as the report's title line shows it; tests fix it.
    platform::local_time (*local_time)() = platform::local_time_now;
};

} // namespace vantor
