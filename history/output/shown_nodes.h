// Nodes as the outputs tell them apart: by the text they show. Two keys whose network names and
// node fields show the same (a name in code page 437 and the same name in UTF-8, a NUL byte and a
// literal U+2400) are one node, with one row, one judgement and one series of metrics, since no
// reader of an output could tell two of them apart.
#pragma once

#include <string>
#include <vector>

#include "archive/call_record.h"
#include "health/link_health.h"
#include "summary/summary.h"
#include "text/text_encoding.h"

namespace nethist {

// The text of the node `key` (its network name without the spaces after it, and its node field)
// as the outputs show it, the two parts apart: keys of the same text are one node.
std::string shown_node_name(const node_key& key, text_encoding encoding);

// The calls of the nodes of one text joined as those of one node, whose key is the smallest of
// theirs; in the order of those keys.
std::vector<node_tally> one_per_shown_node(std::vector<node_tally> nodes, text_encoding encoding);

// The rows of a summary by network or by node whose names, as show_names made them, are the same
// joined into the first of them (time rows are left as they are). A summary's node numbers are
// already those of the text (node_naming), so that only networks whose names show the same but
// hold different nodes are left to join.
void join_rows_of_one_name(summary& s);

} // namespace nethist
