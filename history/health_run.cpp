/*
 * Runs a link health report in two steps: one gathers and judges, the other writes. Workers fill
 * tallies of their own while the archive is scanned, these are joined into one total, and the
 * total's nodes are judged against the run's moment. The finished report then goes to one output,
 * chosen by the options.
 */
#include "health_run.h"

#include <deque>

#include "health/health_tally.h"
#include "output/health_check.h"
#include "output/health_metrics.h"
#include "output/health_table.h"
#include "output/output_text.h"

namespace nethist {

std::optional<health_report> gather_health(const run_options& options, moment now,
                                           std::FILE* archive, archive_reader& reader,
                                           const scan_plan& plan, progress_line& progress,
                                           scan_result& scanned) {
    health_report report;
    report.now = now;
    report.window = window_for(options.select.first_day, options.select.last_day, now);
    report.fixed = options.limits;
    health_tally total(options.select, report.window);
    // Each worker starts as a copy of the still empty total, with the same selection and window.
    std::deque<health_tally> workers(plan.threads, total);
    scanned = scan_archive(
        archive, reader, plan,
        [&](unsigned worker, std::span<const char> records) {
            workers[worker].add_records(records);
        },
        [&](unsigned worker, std::uintmax_t done) {
            // Joining empties the worker's tally, ready for its next segment. The total has no
            // lock, so these calls must come one at a time.
            total.join(workers[worker]);
            progress.update(done);
        });
    if (!scanned.read) {
        return std::nullopt;
    }
    // Copied before the next two lines, since it sets every count and the tally knows neither torn
    // bytes nor lost places.
    report.archive = total.counts();
    report.archive.torn_bytes = scanned.torn_bytes;
    report.archive.lost_places = scanned.lost.records;
    report.nodes = judge_nodes(total.nodes(), now, options.limits);
    return report;
}

health_written write_health(const run_options& options, const health_report& report, std::FILE* out,
                            int& status) {
    if (options.check) {
        const check_result check = health_check(report);
        write_line(out, check.line);
        status = static_cast<int>(check.status);
        return health_written::written;
    }
    if (options.health) {
        if (options.csv) {
            write_health_csv(out, report);
        } else {
            write_health_table(out, report, options.file, options.select);
        }
        return health_written::written;
    }
    // Reached with neither check nor health chosen, so the file's name must be set.
    std::FILE* file = std::fopen(options.prometheus_file->c_str(), "wb");
    if (file == nullptr) {
        return health_written::not_created;
    }
    // A moment with no known Unix time is written as 0.
    write_health_metrics(file, report, [](moment m) { return unix_time_of_local(m).value_or(0); });
    const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    // fclose stands first so that the file is closed even after a failed write.
    return std::fclose(file) == 0 && written ? health_written::written
                                             : health_written::not_written;
}

} // namespace nethist
