// Runs nethist --verify: opens and locks the archive, checks it in one pass, writes the report.
#include "verify_run.h"

#include <string>

#include "check/archive_check.h"
#include "diagnostics.h"
#include "exit_status.h"
#include "output/check_report.h"

namespace nethist {

int verify_archive(const run_options& options, const archive_file& archive, std::FILE* out,
                   std::FILE* err) {
    check_report report;
    const check_status status =
        check_archive(archive.get(), archive.size(), {options.gap_days}, report);
    if (status != check_status::checked) {
        report_file_trouble(err, file_trouble::not_read, archive.name());
        return exit_failure;
    }
    const std::string text = options.output == output_kind::check_json
                                 ? check_report_json(report, archive.name())
                                 : check_report_text(report, archive.name());
    std::fwrite(text.data(), 1, text.size(), out);
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        report_output_not_written(err);
        return exit_failure;
    }
    return report.clean() ? exit_ok : exit_damage_found;
}

} // namespace nethist
