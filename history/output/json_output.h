// The summary and the calls as JSON, for scripts: documents of a named and versioned format, whose
// version changes whenever their shape does.
//
// A summary is one document "nethist-summary/1":
//   {"format":"nethist-summary/1","file":"netlog.vtb","by":"month","rounded":false,
//    "selection":{"from":null,"to":null,"network":null,"node":null,"direction":null},
//    "rows":[
//    {"month":"1994-03","calls_to":2,...,"nodes":2},
//    ...
//    ],
//    "totals":{"calls_to":3,...,"nodes":2,"first_date":"1994-03-14","last_date":"1994-03-16"}}
// The selection holds what was chosen, null where nothing was: from and to as ISO dates (the
// days that relative dates stood for), the beginning of the network names, the node as its five
// digits, the direction "to" or "from". Each row has the group's key under the grouping's name
// (year, month, week, day, hour, weekday, network; node rows node and network), then the figures
// of its CSV row as numbers, written as the CSV writes them: calls_to, calls_from, calls, k_sent,
// k_received, minutes_to, minutes_from, cps_average, then nodes, or for node rows first_date and
// last_date. The row of the other groups after the top ones has null for its key. The totals have
// every figure: nodes and the dates of the first and last call (null when no call was selected).
// One row per line, so that line tools can work on the rows too.
//
// The calls are JSON Lines "nethist-call/1": one object per line, per call, written as the calls
// are read, each naming its format first:
//   {"format":"nethist-call/1","date":"1994-03-14","time":"09:12:45","direction":"To","node":"00417","network":"Tidewire",
//    "k_sent":12,"k_received":40,"cps":1200,"minutes":2.5}
// with the fields and figures of the CSV of the calls (the node as its five digits, the minutes
// rounded up with --rounded). A line is a whole object: a reader can start at any line.
//
// Names are written as every output shows them (decoded, controls made visible), then escaped
// as JSON requires.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "archive/call_record.h"
#include "archive/selection.h"
#include "output/output_text.h"
#include "output/shown_text.h"
#include "summary/summary.h"

namespace nethist {

inline constexpr std::string_view summary_json_format = "nethist-summary/1";
inline constexpr std::string_view call_json_format = "nethist-call/1";

// The summary of the archive read from `files` (archive_members), as one document.
void write_summary_json(std::FILE* out, const summary& s, std::span<const std::string> files,
                        const selection& selected);

// The call as one line into `out`; the network names are shown as `names` shows them.
void write_json_call(block_writer& out, const call& c, bool rounded, shown_names& names);

} // namespace nethist
