// The link health as a monitoring check: one status line, as the monitoring plugins write it,
// and their exit status.
//
//   NETHIST OK - 12 nodes, all heard within their limits | nodes=12 ok=12 warning=0 critical=0 ...
//   NETHIST CRITICAL - 1 of 12 silent: Corvanet 00417 for 10.1 days | nodes=12 ...
//
//   NETHIST CRITICAL - 2 of 12 in trouble: Corvanet 00417 slow at 300 cps against 1900, ...
//
// The text names the nodes past their limits, worst first (at most three, then how many more):
// each with its silence in days where silence set every such node's state, else each with what
// set its state (silent for 10.1 days, slow at 300 cps against 1900, failing 8 of the last 10
// calls, calling 10.0 a day against 1.1). After the "|" the performance data: the number
// of nodes, of each state, the longest silence in seconds, and the number of nodes slow, failing
// and calling too often (each rule counted whatever set the node's state). With no node to
// judge the check is UNKNOWN.
#pragma once

#include <string>
#include <string_view>

#include "health/link_health.h"

namespace nethist {

// The states of a monitoring check, which are its exit statuses.
enum class monitoring_status { ok = 0, warning = 1, critical = 2, unknown = 3 };

struct check_result {
    monitoring_status status = monitoring_status::unknown;
    std::string line; // without the newline
};

check_result health_check(const health_report& report);

// "NETHIST UNKNOWN - " and the message: a check that could not judge (a bad option, an archive
// not read).
std::string unknown_check_line(std::string_view message);

// The nodes named in the status line before "and N more".
inline constexpr std::size_t check_named_nodes = 3;

} // namespace nethist
