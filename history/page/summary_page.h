// The summary as the HTML page: the figures of the text table, the charts drawn from the same
// rows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "archive/selection.h"
#include "summary/summary.h"

namespace nethist {

// The whole page for the summary of `file_name` under `selected`.
std::string summary_page(const summary& s, std::string_view file_name, const selection& selected);

enum class page_result { written, not_created, not_written };

// Writes the page to `path` (as a text file: CR LF on Windows).
page_result write_page_file(const std::string& path, const std::string& page);

} // namespace nethist
