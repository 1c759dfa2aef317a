// Runs nethist --verify on the archive the run opened and locked: checks every record, writes the
// report to standard output.
#include "verify_run.h"

#include <string>

#include "diagnostics.h"
#include "exit_status.h"
#include "output/verify_output.h"
#include "platform.h"
#include "text/outside_text.h"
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

// The line that names a layout of line-ended records, and its mend.
std::string layout_line(record_rule::record_end layout, const std::string& name) {
    switch (layout) {
    case record_rule::record_end::none:
        return {};
    case record_rule::record_end::lf:
    case record_rule::record_end::cr_lf:
        break;
    }
    const bool cr = layout == record_rule::record_end::cr_lf;
    return std::string("line ends: every record is followed by ") + (cr ? "CR LF" : "LF") + " (" +
           std::to_string(record_rule::stride_of(layout)) +
           " bytes a record), read as 60-byte records; mend: nethist --vtb mended.vtb " +
           shown_argument(name) + "\n";
}

// The text report with the line of the layout after its first line; a line-ended archive is no
// clean one.
std::string with_layout(std::string text, const archive_file& archive) {
    const std::string line = layout_line(archive.layout(), archive.name());
    if (line.empty()) {
        return text;
    }
    const std::size_t first = text.find('\n') + 1;
    std::string rest = text.substr(first);
    if (rest == "no damage found\n") {
        rest.clear();
    }
    return text.substr(0, first) + line + rest;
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
    const std::string text = form == verify_form::text
                                 ? with_layout(report_text(report, form, archive.name()), archive)
                                 : report_text(report, form, archive.name());
    std::fwrite(text.data(), 1, text.size(), out);
    platform::clear_system_error();
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        report_output_not_written(err, platform::last_system_error());
        return exit_status::failure;
    }
    const bool clean = report.clean() && archive.layout() == record_rule::record_end::none;
    return clean ? exit_status::ok : exit_status::damage_found;
}

} // namespace nethist
