// The writers of the link health of the nodes as a table to read, as CSV rows and as one JSON
// document, one row per node, worst first; and the texts of a report that the check, the metrics
// and the page share.
//
// The table: a title, the date_time judged and the window, the selection, the limits, then per node
// its network and node, its last call, its silence, usual interval and limits in days (to a
// tenth; "-" for an interval not known), its calls in the window and its state; under a node a
// line for each quality rule that judges it worse than OK ("  WARNING: slow at 800 cps against
// 1900 (warning below 950, critical 475)"); a last line counts the nodes of each state. 79
// columns.
//
// CSV: network,node,last_call,silence_days,usual_interval_days,warning_days,critical_days,calls,
// state,reason,silence_state,recent_cps,usual_cps,slow_state,recent_calls,failed_calls,
// failing_state,recent_calls_per_day,usual_calls_per_day,calling_state; the last call as
// yyyy-mm-ddThh:mm:ss, the days and the other numbers as plain numbers to a hundredth (the
// interval empty when not known); the reason the judgement that set a state worse than OK
// (silence, slow, failing or calling), empty for OK; the quality's fields empty for a node with
// too few calls to judge, a rate empty where too few calls had one.
//
// JSON: one document, {"format":"nethist-health/2","file":...,"now":...,"window":{"from":...,
// "to":...},"limits":{"warning_days":...,"critical_days":...,"slow_warning_cps":...,...},
// "recent_calls":10,"nodes":[...]}, the fixed limits null where the node's history sets them;
// each node an object of the silence's members of the CSV row, the interval null when not
// known, silence_seconds, the silence to the second, reason (null for OK), silence_state and
// quality: {"judged":...,"slow":{"state","recent_cps","usual_cps","warning_cps",
// "critical_cps"},"failing":{"state","recent_calls","failed_calls","usual_failed_share",
// "warning_share","critical_share"},"calling":{"state","recent_calls_per_day",
// "usual_calls_per_day","warning_calls_per_day","critical_calls_per_day"}}.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "archive/selection.h"
#include "health/link_health.h"

namespace nethist {

void write_health_table(std::FILE* out, const health_report& report, std::string_view file_name,
                        const selection& selected);
void write_health_csv(std::FILE* out, const health_report& report);
// The report of the archive read from `files` (archive_members), as one document.
void write_health_json(std::FILE* out, const health_report& report,
                       std::span<const std::string> files);

// "2026-12-20 12:00:00", or with `between` 'T' "2026-12-20T12:00:00".
std::string moment_text(date_time m, char between = ' ');
// What a judgement found of a node: "silent for 10.7 days", "slow at 300 cps against 1900",
// "failing 8 of the last 10 calls", "calling 10.0 a day against 1.1".
std::string finding_text(const node_health& n, judgement j);
// The limits of a quality rule for a node: "warning below 950, critical 475".
std::string quality_limits_text(const node_health& n, judgement j);
// The quality rules in their order.
inline constexpr judgement quality_rules[] = {judgement::slow, judgement::failing,
                                              judgement::calling};

// "6 nodes: 2 CRITICAL, 1 WARNING, 3 OK"
std::string health_counts_text(const health_report& report);
// What the limits of a run are: "2 and 4 times the usual interval, at least 2 and 7 days" or
// "warning after 3 days, critical after 10 days".
std::string limits_text(const fixed_limits& fixed);

} // namespace nethist
