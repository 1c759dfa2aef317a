// Implementation details: the run is a sequence of steps, each of which either lets the run go on
// or ends it with its message and exit status: the options, the help or the version, the number
// of threads, the archive opened and locked, and then the archive read into the consumer that the
// output asks for, whose findings become the last messages.
#include "nethist.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "archive/archive_file.h"
#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "archive/selection.h"
#include "archive_run.h"
#include "call_consumer.h"
#include "diagnostics.h"
#include "encoding_hint.h"
#include "health_consumer.h"
#include "line_consumer.h"
#include "lock_wait.h"
#include "options.h"
#include "output/health_check.h"
#include "output/output_file.h"
#include "output/progress.h"
#include "platform.h"
#include "summary_consumer.h"
#include "text/outside_text.h"
#include "verify_run.h"

namespace nethist {

namespace {

// How a run ended: its exit status and, when it failed, its first error's message.
struct run_end {
    int status = exit_status::ok;
    std::optional<std::string> error;
};

run_end failed(std::string message) {
    return {exit_status::failure, std::move(message)};
}

// Writes out what standard output holds: nothing when all of it was written, else why not (no
// reason known where an earlier write failed and this flush had nothing left to write).
std::optional<platform::system_error> unflushed(std::FILE* out) {
    platform::clear_system_error();
    if (std::fflush(out) == 0 && std::ferror(out) == 0) {
        return std::nullopt;
    }
    return platform::last_system_error();
}

// A named output is never written over the archive it is made from, whatever name leads to it.
std::optional<std::string> output_is_archive(const run_options& options,
                                             const archive_file& archive, std::FILE* err) {
    if (options.output_file.empty() ||
        !is_same_file(platform::path_of(options.output_file), archive.source())) {
        return std::nullopt;
    }
    const output_row& row = output_row_of(options.output);
    const std::string_view option =
        row.file_option ? option_name(*row.file_option) : std::string_view("the output");
    return report_usage_error(err, std::string(option) + " " + shown_argument(options.output_file) +
                                       " names the file it reads; " + std::string(row.file_is) +
                                       " never written over it");
}

// The threads that read the archive: NETHIST_THREADS, or as many as suit the run and the
// machine. Nothing (after the message, kept in `error`) when NETHIST_THREADS holds something
// else.
std::optional<unsigned> thread_count(const run_options& options, std::FILE* err,
                                     std::string& error) {
    // Set but empty, as "NETHIST_THREADS= nethist" leaves it, is the same as unset.
    const char* setting = std::getenv("NETHIST_THREADS");
    if (setting == nullptr || *setting == '\0') {
        return default_threads(options, processor_count());
    }
    const std::optional<unsigned> chosen = parse_threads_setting(setting);
    if (!chosen) {
        error = report_threads_setting(err, setting, most_threads);
    }
    return chosen;
}

// What a FILE that is not there was likely meant to be: a date (for --from or --to) or a time
// (for --now, which takes date and time in one word); empty for any other name.
std::string meant_instead(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(name, ec))) {
        return {};
    }
    if (parse_date_argument(name) || ambiguous_date(name) || parse_relative_date(name, 0)) {
        return "a date goes with --from or --to (--from " + shown_argument(name) + ")";
    }
    const bool clock_time = (name.size() == 5 || name.size() == 8) && name[2] == ':' &&
                            name.find_first_not_of("0123456789:") == std::string::npos;
    if (clock_time) {
        return "--now takes the date and the time in one word (--now yyyy-mm-ddT" +
               shown_argument(name) + ")";
    }
    return {};
}

// A check waits for another run's lock only so long, so that it ends before its monitoring
// engine's timeout; every other output waits, saying so after about a second.
std::optional<std::string> open_archive(archive_file& archive, const std::string& name,
                                        const run_options& options, std::FILE* err) {
    lock_waiting waiting{err, archive_waiting_line(name), std::nullopt};
    if (says_failure_in_output(options.requested.given)) {
        waiting.bound = vantorel::check_lock_bound;
    }
    switch (archive.open(name, waiting)) {
    case archive_open::opened:
        return std::nullopt;
    case archive_open::not_opened:
        return report_file_trouble(err, file_trouble::not_opened, name, archive.reason(),
                                   meant_instead(name));
    case archive_open::not_locked:
        return report_file_trouble(err, file_trouble::not_locked, name, archive.reason());
    case archive_open::not_read:
        return report_file_trouble(err, file_trouble::not_read, name, archive.reason());
    case archive_open::busy:
        return report_archive_busy(
            err, name,
            std::chrono::duration_cast<std::chrono::seconds>(vantorel::check_lock_bound).count());
    }
    return report_file_trouble(err, file_trouble::not_opened, name, archive.reason());
}

// The progress line goes with the output as its row says, on standard error when that is a
// terminal.
bool shows_progress(const run_options& options, std::FILE* out, std::FILE* err) {
    if (!platform::is_terminal(err)) {
        return false;
    }
    switch (output_row_of(options.output).progress) {
    case progress_shown::always:
        return true;
    case progress_shown::when_output_elsewhere:
        return !platform::is_terminal(out);
    case progress_shown::never:
        return false;
    }
    return false;
}

// The messages of a run that read the archive, and its end.
run_end report(const archive_file& archive, const scan_result& scanned,
               const consumer_result& result,
               const std::optional<platform::system_error>& unwritten, std::FILE* err) {
    if (!result.read) {
        return failed(report_archive_not_read(err, archive.name(), scanned.cut, scanned.reason));
    }
    if (result.failed) {
        return failed(report_file_trouble(err, result.failed->what, result.failed->file,
                                          result.failed->reason));
    }
    if (result.not_kept) {
        warn_not_kept(err, result.not_kept->file, result.not_kept->lost);
    }
    warn_about(err, archive.name(),
               {scanned.places, result.found.bad_stamps, result.found.wrong_amounts,
                result.net_log_lines});
    if (unwritten) {
        return failed(report_output_not_written(err, *unwritten));
    }
    return {result.status, std::nullopt};
}

// Reads the archive in segments by `threads` threads where its size is known, into the
// consumer that `make` makes for the output.
template <typename Make>
run_end read_archive(const run_options& options, const archive_file& archive, unsigned threads,
                     std::FILE* out, std::FILE* err, const Make& make) {
    archive_reader reader(archive.get(), archive.size());
    progress_line progress(shows_progress(options, out, err) ? err : nullptr, archive.name(),
                           archive.size().value_or(0));
    const std::unique_ptr<call_consumer> consumer = make(progress);
    const scan_plan plan{archive.size(), consumer->segment_records(), threads};
    const scan_result scanned = scan_archive(
        archive.get(), reader, plan,
        [&](unsigned worker, std::span<const char> records) {
            consumer->add_records(worker, records);
        },
        [&](unsigned worker, std::uintmax_t) { return consumer->end_segment(worker); },
        [&](unsigned worker, std::uintmax_t done) {
            consumer->write_segment(worker);
            progress.update(done);
        });
    // A file of which not one record has a record's shape is some other file given by mistake:
    // no output of it, rather than an empty one.
    if (scanned.read && scanned.places.records == 0 && scanned.places.shapeless_records > 0) {
        progress.clear();
        return failed(report_no_archive(err, archive.name(), scanned.places.shapeless_records));
    }
    const consumer_result result = consumer->finish(scanned);
    progress.clear();
    run_end end = report(archive, scanned, result, unflushed(out), err);
    // A name selected that no call has may be one read in another code page.
    if (!end.error && result.found.selected == 0 && !options.select.network_prefix.empty() &&
        archive.size()) {
        if (const std::optional<other_encoding> other =
                encoding_that_selects(archive.get(), *archive.size(), options.select)) {
            note_other_encoding(err, options.select, *other);
        }
    }
    return end;
}

// One callable of a case for each alternative of a variant: std::visit does not compile when an
// alternative has none.
template <typename... Case> struct cases : Case... { using Case::operator()...; };
template <typename... Case> cases(Case...) -> cases<Case...>;

// Opens the archive `name` for reading, and refuses it when it is the file the output writes.
std::optional<std::string> open_checked(const run_options& options, archive_file& archive,
                                        const std::string& name, std::FILE* err) {
    if (std::optional<std::string> opened = open_archive(archive, name, options, err)) {
        return opened;
    }
    return output_is_archive(options, archive, err);
}

// The output written: the archive read into the consumer of the output's form, or checked whole,
// or the archives read and written anew as one.
run_end write_output(const run_options& options, unsigned threads, std::FILE* out, std::FILE* err) {
    const auto read_into = [&](const auto& make) {
        archive_file archive;
        if (std::optional<std::string> refused =
                open_checked(options, archive, options.file, err)) {
            return failed(*refused);
        }
        return read_archive(options, archive, threads, out, err, make);
    };
    return std::visit(
        cases{
            [&](summary_form form) {
                return read_into([&](progress_line& progress) {
                    return make_summary_consumer(options, form, out, progress, threads);
                });
            },
            [&](call_form form) {
                return read_into([&](progress_line&) {
                    return make_line_consumer(options, form, out, threads);
                });
            },
            [&](health_form form) {
                return read_into([&](progress_line& progress) {
                    return make_health_consumer(options, form, out, progress, threads);
                });
            },
            [&](verify_form form) {
                const verify_run_end end = verify_archives(
                    options, form, threads,
                    [&](archive_file& archive, const std::string& name) {
                        return open_checked(options, archive, name, err);
                    },
                    out, err);
                return run_end{end.status, end.error};
            },
            [&](archive_form form) {
                const archive_run_end end = write_archive(
                    options, form, threads,
                    [&](archive_file& archive, const std::string& name) {
                        return open_checked(options, archive, name, err);
                    },
                    err);
                return run_end{end.status, end.error};
            },
        },
        options.output);
}

// --help or --version.
run_end write_help_or_version(const run_options& options, std::FILE* out, std::FILE* err) {
    platform::clear_system_error();
    const bool put =
        std::fputs(options.help ? help_text().c_str() : version_text().c_str(), out) >= 0;
    if (const std::optional<platform::system_error> unwritten =
            put ? unflushed(out) : platform::last_system_error()) {
        return failed(report_output_not_written(err, *unwritten));
    }
    return {};
}

run_end run_steps(std::span<const std::string_view> arguments, date_time clock,
                  run_options& options, std::FILE* out, std::FILE* err) {
    if (const parse_result parsed = parse_arguments(arguments, clock, options); !parsed.ok) {
        return failed(report_usage_error(err, parsed.message));
    }
    if (options.help || options.version) {
        return write_help_or_version(options, out, err);
    }
    // Output that goes to a file or a pipe is written in large blocks.
    if (!platform::is_terminal(out)) {
        std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
    }
    std::string error;
    const std::optional<unsigned> threads = thread_count(options, err, error);
    if (!threads) {
        return failed(error);
    }
    return write_output(options, *threads, out, err);
}

} // namespace

int run(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err) {
    run_options options;
    const run_end end = run_steps(arguments, clock_now(), options, out, err);
    // A check that could not judge says so in its status line, with its own exit status.
    if (end.error && says_failure_in_output(options.requested.given)) {
        std::fputs((unknown_check_line(*end.error) + "\n").c_str(), out);
        std::fflush(out);
        return static_cast<int>(monitoring_status::unknown);
    }
    return end.status;
}

date_time clock_now() {
    const platform::local_time now = platform::local_time_now();
    return {day_number({now.year, now.month, now.day}),
            (now.hour * 60 + now.minute) * 60 + now.second};
}

} // namespace nethist
