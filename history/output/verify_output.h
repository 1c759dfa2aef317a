// The report of nethist --verify: what verifying an archive found, for people (text) or for
// scripts (JSON).
//
// The text gives a line on the archive, then for each kind of damage found a line with how many
// and the first few places, each on a line of its own ("  record 11 (byte 600): ..."), then
// "and N more" where there are more, and at the end "no damage found" or how many kinds were.
// Bytes of the archive are shown in double quotes, with every byte that is not printable ASCII
// (and the quote and the backslash) written as an escape (\x07, \", \\), so that the bytes to
// mend can be told exactly; the file's name is shown as given, its controls made visible.
//
// The JSON is one document, format "nethist-verify/1": the file, its size, records and calls,
// the span of the calls' dates, "clean", and a member per kind with its count and the places
// listed ("record", "offset", and what was found there).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "verify/archive_verify.h"

namespace nethist {

std::string verify_report_text(const verify_report& report, std::string_view name);
std::string verify_report_json(const verify_report& report, std::string_view name);

} // namespace nethist
