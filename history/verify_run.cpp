// Runs nethist --verify on the archive the run opened and locked: checks every record, writes the
// report to standard output.
#include "verify_run.h"

#include <string>

#include "diagnostics.h"
#include "exit_status.h"
#include "output/verify_output.h"
#include "platform.h"
#include "verify/archive_verify.h"

namespace nethist {

namespace {

// The report as `form` writes it.
std::string report_text(const verify_report& report, verify_form form, std::string_view name) {
    switch (form) {
    case verify_form::text:
        return verify_report_text(report, name);
    case verify_form::json:
        return verify_report_json(report, name);
    }
    return {};
}

} // namespace

int verify_archive(const run_options& options, verify_form form, const archive_file& archive,
                   unsigned threads, std::FILE* out, std::FILE* err) {
    verify_report report;
    const verify_status status =
        verify_records(archive.get(), archive.size(), {options.gap_days}, threads, report);
    if (status != verify_status::checked) {
        report_archive_not_read(err, archive.name(), status == verify_status::cut,
                                report.read_reason);
        return exit_status::failure;
    }
    const std::string text = report_text(report, form, archive.name());
    std::fwrite(text.data(), 1, text.size(), out);
    platform::clear_system_error();
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        report_output_not_written(err, platform::last_system_error());
        return exit_status::failure;
    }
    return report.clean() ? exit_status::ok : exit_status::damage_found;
}

} // namespace nethist
