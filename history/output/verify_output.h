// The report of nethist --verify: what verifying an archive found, for people (text) or for
// scripts (JSON).
//
// The text gives a line on the archive, then for each kind of damage found a line with how many
// and the first few places, each on a line of its own ("  record 11 (byte 600): ..."), then
// "and N more" where there are more, and at the end "no damage found" or how many kinds were.
// Bytes of the archive are shown in double quotes, with every byte that is not printable ASCII
// (and the quote and the backslash) written as an escape (\x07, \", \\), so that the bytes to
// mend can be told exactly; the file's name is shown as given, its controls made visible. The
// mend is a command to paste into the shell: each file's name in it is one word of the shell
// (shell_word.h), quoted where it holds more than plain characters.
//
// The JSON is one document, format "nethist-verify/2": the file, its size, records and calls,
// the span of the calls' dates, "clean", for a file of line-ended records "line_ends" (the line
// end, the bytes a record and the mend), and a member per kind with its count and the places
// listed ("record", "offset", and what was found there).
//
// Several files read as one archive: each file's report under its name, in the order given,
// then the runs appended twice across them and the verdict over all. As JSON one document,
// format "nethist-verify-files/1": "file" and "files" as every document names the archive,
// "clean", "reports" (each file's "nethist-verify/2" document) and "doubled_runs" (the runs
// across files, each with the file and place of its copy and of the run it repeats, and their
// mend).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "record_ends.h"
#include "verify/archive_verify.h"
#include "verify/seam_runs.h"

namespace nethist {

// What a report says beside the findings of its file: the line end that follows each of its
// records (none in the 60-byte layout) and the mend, the command that writes every file read
// anew as one archive.
struct verify_notes {
    record_rule::record_end layout = record_rule::record_end::none;
    std::string mend;
};

std::string verify_report_text(const verify_report& report, std::string_view name,
                               const verify_notes& notes = {});
std::string verify_report_json(const verify_report& report, std::string_view name,
                               const verify_notes& notes = {});

// A file checked, and what its report says.
struct verified_file {
    std::string name;
    verify_report report;
    record_rule::record_end layout = record_rule::record_end::none;
};

// The files read as one archive, checked, and the runs appended twice across them.
struct verified_files {
    std::vector<verified_file> files;
    listed_findings<seam_run> seam_runs;
    std::uint64_t seam_records = 0;

    // Nothing found in any file nor across them, every file of the 60-byte layout.
    bool clean() const;
};

// One file's report as above; several files' each under its name, then what lies across them.
std::string verify_files_text(const verified_files& verified);
std::string verify_files_json(const verified_files& verified);

} // namespace nethist
