// The analyser's command line and the order of an analysis run.
//
//   vantor -xstartdate [enddate [network [LDflag]]]   analysis run; x is A (actual connect
//                                                     times) or R (rounded up), in either case
//   vantor @...                                       settings listing
//   vantor --help, vantor --version                   usage text or version, exit status 0,
//                                                     before any file is read
//   anything else                                     usage text
//
// The selection (start date, end date, network, LD flag) is shown on the console; the analysis
// always covers the whole log.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "run_state.h"

namespace vantor {

// The calls chosen on the command line, as the arguments give them: shown on the selection line.
struct selection_arguments {
    std::string start_date;     // the first argument after its switch letter, 9 at most
    std::string end_date = "-"; // 9 at most
    std::string network = "-";  // 15 at most
    std::string ld_flag;        // 7 at most
};

// The selection from the arguments after the program name; over-long texts are shortened to
// their fields' capacities.
selection_arguments parse_selection(std::span<const std::string_view> args);

// "Start: ...     End: ...     Network: ...     Node(s): ...\n", or "Node: " for a single node.
std::string selection_line(const selection_arguments& chosen);

// The whole run; the result is the process exit status.
int run_vantor(std::span<const std::string_view> args, run_state& state);

} // namespace vantor
