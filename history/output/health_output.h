// The writers of the link health of the nodes as a table to read, as CSV rows and as one JSON
// document, one row per node, worst first; and the texts of a report that the check, the metrics
// and the page share.
//
// The table: a title, the date_time judged and the window, the selection, the limits, then per node
// its network and node, its last call, its silence, usual interval and limits in days (to a
// tenth; "-" for an interval not known), its calls in the window and its state; a last line
// counts the nodes of each state. 79 columns.
//
// CSV: network,node,last_call,silence_days,usual_interval_days,warning_days,critical_days,calls,
// state; the last call as yyyy-mm-ddThh:mm:ss, the days as plain numbers to a hundredth (the
// interval empty when not known).
//
// JSON: one document, {"format":"nethist-health/1","file":...,"now":...,"window":{"from":...,
// "to":...},"limits":{"warning_days":...,"critical_days":...},"nodes":[...]}, the fixed limits
// null where the rhythm sets them; each node an object of the CSV row's members, the interval
// null when not known, and silence_seconds, the silence to the second.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "archive/selection.h"
#include "health/link_health.h"

namespace nethist {

void write_health_table(std::FILE* out, const health_report& report, std::string_view file_name,
                        const selection& selected);
void write_health_csv(std::FILE* out, const health_report& report);
void write_health_json(std::FILE* out, const health_report& report, std::string_view file_name);

// "2026-12-20 12:00:00", or with `between` 'T' "2026-12-20T12:00:00".
std::string moment_text(date_time m, char between = ' ');
// "6 nodes: 2 CRITICAL, 1 WARNING, 3 OK"
std::string health_counts_text(const health_report& report);
// What the limits of a run are: "2 and 4 times the usual interval, at least 2 and 7 days" or
// "warning after 3 days, critical after 10 days".
std::string limits_text(const fixed_limits& fixed);

} // namespace nethist
