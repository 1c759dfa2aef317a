// The link health as metrics in the Prometheus text exposition format, for the node exporter's
// textfile collector: each metric with its # HELP and # TYPE lines, the nodes in the report's
// order (network name, then node).
//
// Per node, labelled network and node:
//   nethist_node_last_call_timestamp_seconds  gauge    Unix time of its last call
//   nethist_node_state                        gauge    0 OK, 1 WARNING, 2 CRITICAL
//   nethist_node_recent_rate_bytes_per_second gauge    median cps of the last 10 calls that moved
//                                                      data, where 5 of them had a rate
//   nethist_node_usual_rate_bytes_per_second  gauge    the same of the window's calls, where 10 did
//   nethist_node_failed_calls_ratio           gauge    share of the last 10 calls that failed
// (the three for a node with 5 calls in the window at least: too few calls judge nothing)
//   nethist_node_calls_total                  counter  calls, labelled direction "to" or "from"
//   nethist_node_sent_bytes_total             counter  kilobytes sent, times 1024
//   nethist_node_received_bytes_total         counter  kilobytes received, times 1024
// The counters count the node's calls over the whole archive up to the end of the window, so
// they only grow from one run to the next, as counters must. For the archive, gauges:
//   nethist_archive_records, nethist_archive_calls, nethist_archive_torn_tail_bytes (left out
//   after the last whole record), nethist_archive_undated_records (calls with no real date or
//   time, left out), nethist_archive_lost_place_records (sixty bytes that lost their place after
//   a byte lost or added before them, left out).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "health/link_health.h"

namespace nethist {

// The Unix time of a date_time of the archive's local time.
using unix_time_of = std::function<std::int64_t(date_time)>;

void write_health_metrics(std::FILE* out, const health_report& report, const unix_time_of& unix);

// A label value as the format writes it between its quotes: backslash, double quote and line
// feed escaped.
std::string metric_label_value(std::string_view text);

} // namespace nethist
