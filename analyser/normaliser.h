// The log normaliser: reads the call log net.log, works out the period it covers and writes the
// working file sortnet.log, its calls sorted by network name and node number.
//
// net.log lines have the fixed columns of net_log.h. A line is a call when it begins with a
// digit; other lines take part in the period and the sort but are not written.
//
// sortnet.log begins with a header line that states the period,
//   "From: <last line's 17 characters> To: <first line's 17 characters> For: N day(s) Nodes: ALL"
// (a first or last line too short for 17 characters lends the place to its nearest full line),
// followed by one 60-character record and a newline per call (see sorted_record).
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net_log.h"
#include "run_state.h"

namespace vantor {

inline constexpr std::size_t sorted_record_width = 60;

// Reads at most net_log::analysed_lines lines of at most net_log::line_limit characters.
// `more_lines` tells whether the file held anything after the last line taken.
std::vector<std::string> read_log_lines(std::FILE* file, bool& more_lines);

// The sort key of a log line: the network name padded to 16, the node number, then the line.
std::string sort_key(std::string_view line);

// The 60-character sorted record of a call line, without its newline.
std::string sorted_record(std::string_view line);

// The days that the lines cover: from the date of the first line to that of the last, both
// counted; 1 when there are no lines.
int period_days(std::span<const std::string> lines);

// The whole text of sortnet.log for the stored lines, with day_count as period_days gives it.
std::string make_sortnet_log(std::span<const std::string> lines, int& day_count);

enum class normalise_status {
    done,
    sortnet_not_created, // sortnet.log could not be created or written
    log_not_opened,      // net.log could not be opened
    log_not_read,        // a read of net.log failed
};

struct normalise_result {
    normalise_status status = normalise_status::done;
    bool lines_dropped = false; // net.log held more than net_log::analysed_lines lines
};

// Writes sortnet.log from net.log in the current directory and sets state.day_count.
normalise_result build_sortnet_log(run_state& state);

} // namespace vantor
