// Implementation details: the run is a sequence of steps, each of which either lets the run go on
// or ends it with its message and exit status: the options, the help or the version, the number
// of threads, the archive opened and locked, and then the archive read into the consumer that the
// output asks for, whose findings become the last messages.
#include "nethist.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_file.h"
#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "archive/selection.h"
#include "call_consumer.h"
#include "diagnostics.h"
#include "health_consumer.h"
#include "line_consumer.h"
#include "options.h"
#include "output/health_check.h"
#include "output/output_file.h"
#include "output/progress.h"
#include "platform.h"
#include "summary_consumer.h"
#include "verify_run.h"

namespace nethist {

namespace {

bool flushed(std::FILE* out) {
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}

// The option that names the file of an output that writes one.
std::string_view output_option(output_kind kind) {
    return kind == output_kind::summary_page     ? "--html"
           : kind == output_kind::health_metrics ? "--prometheus"
                                                 : "the output";
}

// A named output is never written over the archive it is made from, whatever name leads to it.
bool output_is_archive(const run_options& options, const archive_file& archive, std::FILE* err) {
    if (options.output_file.empty() || !is_same_file(options.output_file, archive.get())) {
        return false;
    }
    report_usage_error(err, std::string(output_option(options.output)) + " " + options.output_file +
                                " names the file it reads; " +
                                (options.output == output_kind::health_metrics ? "the metrics are"
                                                                               : "the page is") +
                                " never written over it");
    return true;
}

// The threads that read the archive: NETHIST_THREADS, or as many as suit the run and the
// machine. Nothing (after the message) when NETHIST_THREADS holds something else.
std::optional<unsigned> thread_count(const run_options& options, std::FILE* err) {
    // Set but empty, as "NETHIST_THREADS= nethist" leaves it, is the same as unset.
    const char* setting = std::getenv("NETHIST_THREADS");
    if (setting == nullptr || *setting == '\0') {
        return default_threads(options, processor_count());
    }
    const std::optional<unsigned> chosen = parse_threads_setting(setting);
    if (!chosen) {
        report_threads_setting(err, setting, most_threads);
    }
    return chosen;
}

bool open_archive(archive_file& archive, const std::string& name, std::FILE* err) {
    switch (archive.open(name)) {
    case archive_open::opened:
        return true;
    case archive_open::not_opened:
        report_file_failure(err, file_failure::not_opened, name);
        return false;
    case archive_open::not_locked:
        report_file_failure(err, file_failure::not_locked, name);
        return false;
    }
    return false;
}

std::unique_ptr<call_consumer> make_consumer(const run_options& options, std::FILE* out,
                                             progress_line& progress, unsigned threads) {
    if (is_health(options.output)) {
        return make_health_consumer(options, out, progress, threads, resolve_now(options));
    }
    if (is_summary(options.output)) {
        return make_summary_consumer(options, out, progress, threads);
    }
    return make_line_consumer(options, out, threads);
}

// The messages of a run that read the archive, and its exit status.
int report(const archive_file& archive, const scan_result& scanned, const consumer_result& result,
           bool written, std::FILE* err) {
    if (!result.read) {
        report_file_failure(err, file_failure::not_read, archive.name());
        return exit_failure;
    }
    if (result.failed) {
        report_file_failure(err, result.failed->what, result.failed->file);
        return exit_failure;
    }
    warn_about(err, archive.name(),
               {scanned.places, result.found.bad_stamps,
                result.found.wrong_amounts, result.net_log_lines});
    if (!written) {
        report_output_not_written(err);
        return exit_failure;
    }
    return result.status;
}

// Reads the archive in segments by `threads` threads where its size is known, into the
// consumer of the output.
int read_archive(const run_options& options, const archive_file& archive, unsigned threads,
                 std::FILE* out, std::FILE* err) {
    archive_reader reader(archive.get(), archive.size());
    // Calls written one by one to the same terminal would mix with the progress line.
    const bool show_progress =
        platform::is_terminal(err) && (is_summary(options.output) || !platform::is_terminal(out));
    progress_line progress(show_progress ? err : nullptr, archive.name(),
                           archive.size().value_or(0));
    const std::unique_ptr<call_consumer> consumer = make_consumer(options, out, progress, threads);
    const scan_plan plan{archive.size(), consumer->segment_records(), threads};
    consumer->begin();
    const scan_result scanned = scan_archive(
        archive.get(), reader, plan,
        [&](unsigned worker, std::span<const char> records) {
            consumer->add_records(worker, records);
        },
        [&](unsigned worker, std::uintmax_t done) {
            const unsigned go_on = consumer->end_segment(worker);
            progress.update(done);
            return go_on;
        });
    const consumer_result result = consumer->finish(scanned);
    progress.clear();
    return report(archive, scanned, result, flushed(out), err);
}

int run_steps(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err) {
    run_options options;
    if (const parse_result parsed = parse_arguments(arguments, options); !parsed.ok) {
        report_usage_error(err, parsed.message);
        return exit_failure;
    }
    if (options.help || options.version) {
        std::fputs(options.help ? help_text().c_str() : version_text().c_str(), out);
        if (!flushed(out)) {
            report_output_not_written(err);
            return exit_failure;
        }
        return exit_ok;
    }
    // Output that goes to a file or a pipe is written in large blocks.
    if (!platform::is_terminal(out)) {
        std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
    }
    const std::optional<unsigned> threads = thread_count(options, err);
    if (!threads) {
        return exit_failure;
    }
    archive_file archive;
    if (!open_archive(archive, options.file, err) || output_is_archive(options, archive, err)) {
        return exit_failure;
    }
    if (is_check(options.output)) {
        return verify_archive(options, archive, out, err);
    }
    return read_archive(options, archive, *threads, out, err);
}

} // namespace

int run(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err) {
    forget_reported_errors();
    const int status = run_steps(arguments, out, err);
    // A check that could not judge says so in its status line, with its own exit status.
    if (const std::optional<std::string> error = first_reported_error();
        error && asks_for_check(arguments)) {
        std::fputs((unknown_check_line(*error) + "\n").c_str(), out);
        std::fflush(out);
        return static_cast<int>(check_status::unknown);
    }
    return status;
}

} // namespace nethist
