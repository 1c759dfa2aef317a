// The summary as the HTML page: the figures of the text table, cell for cell, and charts of the
// kilobytes and the calls of each group drawn from the same rows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "archive/selection.h"
#include "summary/summary.h"

namespace nethist {

// Writes the page of the summary of `file_name` under `selected` to `out`.
void write_summary_page(std::FILE* out, const summary& s, std::string_view file_name,
                        const selection& selected);

enum class page_result { written, not_created, not_written };

// Writes the page to `path` (as a text file: CR LF on Windows).
page_result write_page_file(const std::string& path, const summary& s, std::string_view file_name,
                            const selection& selected);

} // namespace nethist
