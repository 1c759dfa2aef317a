// The selected calls one per line: as a readable list, or as net.log lines for vantor.
//
// List columns: ISO date 0-9, time 11-18, direction 20-23 ("To" or "From"), node number 25-29,
// network name 31-44 (cut at a character where it is wider), then right-aligned K-Sent (ending in
// column 53), K-Recd (62), Av.cps (69) and minutes (77): the kilobytes and the rate as the plain
// numbers the record holds, the minutes to a tenth (whole with --rounded).
//
// A net.log line has the columns of net_log.h. Every field is the record's own characters, so
// vantor reads exactly what netcollect stored, except the control bytes (0x00-0x1F and 0x7F),
// written as spaces: a carriage return or a line feed in a record would end the line there, and
// vantor would count other calls.
#pragma once

#include <cstdio>

#include "archive/call_record.h"
#include "output/output_text.h"
#include "output/shown_text.h"

namespace nethist {

void write_list_heading(std::FILE* out);
// The call as one line into `out`; the network names are shown as `names` shows them.
void write_list_line(block_writer& out, const call& c, bool rounded, shown_names& names);

// The node's five characters as shown: the digits themselves, or for a field that holds other
// bytes their shown text.
char* put_shown_node(char* at, const call& c, shown_names& names);

// The call as one net.log line into `out`.
void write_net_log_line(block_writer& out, const call& c);

} // namespace nethist
