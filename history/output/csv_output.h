// CSV for spreadsheets and SQL: a header row, then one row per call or per summary group, with
// plain numbers. Fields are quoted as RFC 4180 says; the rows are text lines of the system (LF,
// which the text mode of Windows turns into CR LF), like every other output, since the tools
// that read them (spreadsheets, sqlite3's .import, line tools) take either.
//
// Every text is UTF-8, the names of the archive as the terminal outputs show them.
//
// Calls: date,time,direction,node,network,k_sent,k_received,cps,minutes; the date in ISO form,
// the direction "To" or "From", the node number as its five digits, the amounts as the record
// holds them (minutes rounded up with --rounded).
//
// Summary rows: the group (named by the grouping: year, month, day, hour, weekday, network; for
// nodes node,network), calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,
// cps_average, then nodes for time and network groups or first_date,last_date for nodes (and
// others with --top). The
// numbers are those of the table (kilobytes whole, minutes to a tenth or whole with --rounded,
// cps to a tenth); there is no totals row.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "archive/call_record.h"
#include "output/output_text.h"
#include "output/shown_text.h"
#include "summary/summary.h"

namespace nethist {

void write_csv_call_heading(std::FILE* out);
// The call as one line into `out`; the network names are shown as `names` shows them.
void write_csv_call(block_writer& out, const call& c, bool rounded, shown_names& names);

// With `top` (the rows of --top), a last column "others": 1 on the row of the others, whose key
// is empty, 0 on the rest, so that it is told from a network whose name is blank.
void write_summary_csv(std::FILE* out, const summary& s, bool top = false);

} // namespace nethist
