// What nethist tells its user on standard error: the errors that end a run, each naming the file
// or the setting it is about, and the warnings of a run that went on to the end.
//
// Each error is written to `err` and given back as its message without the program's name and
// the pointer to --help: the run keeps the first, which a monitoring check's status line says.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "archive/record_places.h"
#include "platform.h"

namespace nethist {

// A bad option or argument: "nethist: MESSAGE" and the line that points to --help.
std::string report_usage_error(std::FILE* err, std::string_view message);

// NETHIST_THREADS holds `setting`, which is no number of threads from 1 to `most`.
std::string report_threads_setting(std::FILE* err, std::string_view setting, unsigned most);

// What could not be done with a file, as the message names it: "I could not open the file ...".
enum class file_trouble { not_opened, not_locked, not_read, not_created, not_written };

// The warning of a named output file that replaced its old file without its owner or group.
void warn_not_kept(std::FILE* err, std::string_view name, const platform::ownership_lost& lost);

// "nethist: I could not WHAT the file "NAME": REASON", the reason in the system's words (left
// out where none is known). A `hint` of what the user may have meant follows after "; ".
std::string report_file_trouble(std::FILE* err, file_trouble what, std::string_view name,
                                const platform::system_error& reason, std::string_view hint = {});

// The line a run writes when it has waited about a second for another run's lock on the archive.
std::string archive_waiting_line(std::string_view name);

// The archive `name` stayed locked by another run for longer than `seconds`, which a check waits.
std::string report_archive_busy(std::FILE* err, std::string_view name, long long seconds);

// The archive `name` could not be read: the system's reason, or that it was cut short while it
// was read (`cut`).
std::string report_archive_not_read(std::FILE* err, std::string_view name, bool cut,
                                    const platform::system_error& reason);

// The archive `name` holds whole stretches of 60 bytes, `shapeless` of them, and not one has a
// record's shape: it is some other file (a CSV export, a text).
std::string report_no_archive(std::FILE* err, std::string_view name, std::uint64_t shapeless);

// Standard output could not be written whole: "nethist: I could not write to standard output:
// REASON".
std::string report_output_not_written(std::FILE* err, const platform::system_error& reason);

// What a run that read the archive found beside the calls, and wrote, that its user should know.
struct run_findings {
    record_places places;            // what was left out between the records read
    std::uint64_t bad_stamps = 0;    // records with no real date or time, left out
    std::uint64_t wrong_amounts = 0; // calls with an amount that cannot be right, counted as 0
    std::uint64_t net_log_lines = 0; // net.log lines written, of which vantor analyses the first
                                     // net_log::analysed_lines
};

// One warning per kind of finding about the archive `name`, in that order; nothing for a run that
// found none.
void warn_about(std::FILE* err, std::string_view name, const run_findings& findings);

} // namespace nethist
