// The traffic report report.net: a fixed-width text of 78 columns.
//
//   title line with the date and time of the run
//   the header line of sortnet.log
//   mode banner, group heading, column heading, rule
//   one line per node: Node #, network name, K-Sent, K-Recd, Av.cps, minutes To/From/Total,
//                      calls To/From/Total
//   rule, grand totals, rule, five lines of ratios, rule
#pragma once

#include <string>
#include <string_view>

#include "platform.h"
#include "run_state.h"
#include "traffic_totals.h"

namespace vantor {

// "Www Mmm dd hh:mm:ss yyyy" and a newline, as the title line shows the time of the run.
std::string date_text(const platform::local_time& time);

// Title line, the header line as read (its line end included), banner, headings and rule.
void write_header_block(run_state& state, std::string_view header_line);

// One node line from the node's totals.
void write_node_line(run_state& state, std::string_view node_number, std::string_view node_network,
                     traffic_totals totals);

// Rule, grand totals line, rule, the ratio block and the closing rule.
void write_grand_totals(run_state& state, traffic_totals totals, double node_count);

} // namespace vantor
