// The link health as one self-contained HTML page, for the operator's first look each morning.
//
// Under a heading with now, the window, the selection, the rule of the limits and the number of
// nodes of each state, a table of the nodes, worst first (the order of the report): network,
// node, state (its word on its colour, so that the colour is never all there is), the silence in
// days drawn as a bar against the node's warning and critical limits, the usual interval, the
// last call, the calls in the window, and a strip of the window's days, a cell for each, marking
// the days the node made or received a call.
//
// The page is the polyglot document of html_page: inline CSS and SVG, no script, nothing from
// elsewhere, light and dark schemes, printed on white. Each row is made as it is written. With
// hundreds of nodes every column stays in view: the strip takes the room the other columns leave
// and narrows with the window. On a phone the network's name wraps, so that the state and the
// silence with its bar stay in view beside it, and the rest of the row scrolls in the table's
// box.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "archive/selection.h"
#include "health/link_health.h"
#include "output/output_file.h"

namespace nethist {

// Writes the page of `report`, judged on `file_name` under `selected`, to `out`.
void write_health_page(std::FILE* out, const health_report& report, std::string_view file_name,
                       const selection& selected);

// Writes the page to `path` whole or not at all (as a text file: CR LF on Windows).
files::write_outcome write_health_page_file(const std::string& path, const health_report& report,
                                            std::string_view file_name, const selection& selected);

// The bar of a silence against its limits: the bar's length and the limits' places as shares of
// the bar's whole length, which stands for one and a half times the larger limit; a silence
// beyond it fills the bar and is marked as beyond.
struct silence_scale {
    double silence = 0;
    double warning = 0;
    double critical = 0;
    bool beyond = false;
};
silence_scale silence_scale_of(const node_health& n);

} // namespace nethist
