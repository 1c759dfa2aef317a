// Runs nethist --verify on the archives named: opens and checks each in turn, then writes the
// report to standard output.
#include "verify_run.h"

#include <string>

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
    switch (form) {
    case verify_form::text:
        return verify_files_text(verified);
    case verify_form::json:
        return verify_files_json(verified);
    }
    return {};
}

// Checks every archive named, in the order given; nothing when all were read, else the end of
// the run.
std::optional<verify_run_end> check_all(const run_options& options, unsigned threads,
                                        const archive_opener& open, verified_files& verified,
                                        std::FILE* err) {
    const verify_settings settings{options.gap_days};
    seam_run_finder seams(settings.window);
    for (const std::string& name : options.files) {
        archive_file archive;
        if (std::optional<std::string> refused = open(archive, name)) {
            return verify_run_end{exit_status::failure, refused};
        }
        verified_file& file = verified.files.emplace_back();
        file.name = name;
        file.layout = archive.layout();
        const verify_status status =
            verify_records(archive.get(), archive.size(), settings, threads, file.report);
        platform::clear_system_error();
        if (status != verify_status::checked || !seams.add_file(archive.get(), archive.size())) {
            const platform::system_error reason = status == verify_status::checked
                                                      ? platform::last_system_error()
                                                      : file.report.read_reason;
            return verify_run_end{
                exit_status::failure,
                report_archive_not_read(err, name, status == verify_status::cut, reason)};
        }
    }
    verified.seam_runs = seams.runs;
    verified.seam_records = seams.records;
    return std::nullopt;
}

} // namespace

verify_run_end verify_archives(const run_options& options, verify_form form, unsigned threads,
                               const archive_opener& open, std::FILE* out, std::FILE* err) {
    verified_files verified;
    if (std::optional<verify_run_end> failed = check_all(options, threads, open, verified, err)) {
        return *failed;
    }
    const std::string text = report_text(verified, form);
    std::fwrite(text.data(), 1, text.size(), out);
    platform::clear_system_error();
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        return {exit_status::failure,
                report_output_not_written(err, platform::last_system_error())};
    }
    return {verified.clean() ? exit_status::ok : exit_status::damage_found, std::nullopt};
}

} // namespace nethist
