// Runs nethist --verify on the archives named: opens and checks each in turn, then writes the
// report to standard output.
#include "verify_run.h"

#include <deque>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "exit_status.h"
#include "output/verify_output.h"
#include "platform.h"
#include "verify/archive_verify.h"
#include "verify/seam_runs.h"

namespace nethist {

namespace {

// The report as `form` writes it.
std::string report_text(const verified_files& verified, verify_form form) {
    // Each form has its own case, so a new form needs one here too, or its report would come out
    // empty.
    switch (form) {
    case verify_form::text:
        return verify_files_text(verified);
    case verify_form::json:
        return verify_files_json(verified);
    }
    return {};
}

// Opens every archive named, in the order given, then checks each and what lies across them;
// nothing when all were read, else the end of the run.
std::optional<verify_run_end> check_all(const run_options& options, unsigned threads,
                                        const archive_opener& open, verified_files& verified,
                                        std::FILE* err) {
    // Adding at the end of a deque leaves the elements before it in place. The archives have to
    // live to the end of this function, since the seams made from them hold their handles and are
    // read after the loop.
    std::deque<archive_file> archives;
    for (const std::string& name : options.files) {
        // An archive refused here ends the run before the first is checked, however late it stands
        // in the list.
        if (std::optional<std::string> refused = open(archives.emplace_back(), name)) {
            return verify_run_end{exit_status::failure, refused};
        }
    }
    const verify_settings settings{options.gap_days};
    std::vector<seam_file> seams;
    for (const archive_file& archive : archives) {
        verified_file& file = verified.files.emplace_back();
        file.name = archive.name();
        file.layout = archive.layout();
        // The report is filled in place, and the name is set before it because the message of a
        // failed check uses both.
        const verify_status status =
            verify_records(archive.get(), archive.size(), settings, threads, file.report);
        if (status != verify_status::checked) {
            return verify_run_end{exit_status::failure,
                                  report_archive_not_read(err, file.name,
                                                          status == verify_status::cut,
                                                          file.report.read_reason)};
        }
        // One seam for each name, in the same order, so that failed_file below is also an index
        // into options.files.
        seams.push_back({archive.get(), archive.size()});
    }
    seam_run_finder across(settings.window);
    // An error code left by an earlier call would otherwise be given as the reason when find
    // fails.
    platform::clear_system_error();
    if (!across.find(seams)) {
        return verify_run_end{exit_status::failure,
                              report_archive_not_read(err, options.files[across.failed_file], false,
                                                      platform::last_system_error())};
    }
    // Taken over only after find has succeeded, so a run cut off half way leaves none in the
    // report.
    verified.seam_runs = across.runs;
    verified.seam_records = across.records;
    return std::nullopt;
}

} // namespace

verify_run_end verify_archives(const run_options& options, verify_form form, unsigned threads,
                               const archive_opener& open, std::FILE* out, std::FILE* err) {
    verified_files verified;
    // On failure nothing goes to standard output, not even the reports of the archives already
    // checked.
    if (std::optional<verify_run_end> failed = check_all(options, threads, open, verified, err)) {
        return *failed;
    }
    const std::string text = report_text(verified, form);
    // The count written is not looked at: a short write sets the stream's error indicator, which
    // ferror tests below, and fflush brings out the errors of bytes still buffered.
    std::fwrite(text.data(), 1, text.size(), out);
    platform::clear_system_error();
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        return {exit_status::failure,
                report_output_not_written(err, platform::last_system_error())};
    }
    return {verified.clean() ? exit_status::ok : exit_status::damage_found, std::nullopt};
}

} // namespace nethist
