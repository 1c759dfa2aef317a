// Implementation details: the run is a sequence of steps, each of which either lets the run go on
// or ends it with its message and exit status: the options, the help or the version, the number
// of threads, the archive opened and locked, and then the archive read into the consumer that the
// output asks for, whose findings become the last messages.
#include "nethist.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "archive/archive_file.h"
#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "archive/selection.h"
#include "archive_run.h"
#include "archive_set.h"
#include "call_consumer.h"
#include "diagnostics.h"
#include "encoding_hint.h"
#include "health_consumer.h"
#include "line_consumer.h"
#include "options.h"
#include "output/health_check.h"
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

// What reading one archive into the consumer found beside the calls, said under its name.
struct file_findings {
    const archive_file* archive = nullptr;
    record_places places;
    std::uint64_t bad_stamps = 0;
    std::uint64_t wrong_amounts = 0;
};

// The messages of a run that read the archives, and its end.
run_end report(std::span<const file_findings> files, const scan_result& scanned,
               const consumer_result& result,
               const std::optional<platform::system_error>& unwritten, std::FILE* err) {
    if (!result.read) {
        return failed(report_archive_not_read(err, files.back().archive->name(), scanned.cut,
                                              scanned.reason));
    }
    if (result.failed) {
        return failed(report_file_trouble(err, result.failed->what, result.failed->file,
                                          result.failed->reason));
    }
    if (result.not_kept) {
        warn_not_kept(err, result.not_kept->file, result.not_kept->lost);
    }
    for (const file_findings& file : files) {
        warn_about(err, file.archive->name(),
                   {file.places, file.bad_stamps, file.wrong_amounts, 0});
    }
    warn_about(err, files.back().archive->name(), {{}, 0, 0, result.net_log_lines});
    if (unwritten) {
        return failed(report_output_not_written(err, *unwritten));
    }
    return {result.status, std::nullopt};
}

// Reads `archive` into `consumer` in segments by up to `threads` threads where its size is known
// (fewer from then on where the consumer asks for fewer); `before` is the bytes of the archives
// read before it, for the progress line.
scan_result scan_into(const archive_file& archive, call_consumer& consumer, unsigned& threads,
                      std::uintmax_t before, progress_line& progress) {
    archive_reader reader(archive.get(), archive.size());
    const scan_plan plan{archive.size(), consumer.segment_records(), threads};
    unsigned going = every_worker;
    scan_result scanned = scan_archive(
        archive.get(), reader, plan,
        [&](unsigned worker, std::span<const char> records) {
            consumer.add_records(worker, records);
        },
        // One segment's end at a time: `going` is written by one turn after another.
        [&](unsigned worker, std::uintmax_t) {
            const unsigned more = consumer.end_segment(worker);
            going = std::min(going, more);
            return more;
        },
        [&](unsigned worker, std::uintmax_t done) {
            consumer.write_segment(worker);
            progress.update(before + done);
        });
    threads = std::max(1U, std::min(threads, going));
    return scanned;
}

// The scan of a further archive joined to those of the archives before it, for the consumer's
// end: read while every one was read, the counts summed. Places in several files have no one
// offset: the joined lists of places stay empty.
void join_scan(scan_result& all, const scan_result& next) {
    all.read = next.read;
    all.cut = next.cut;
    all.reason = next.reason;
    all.torn_bytes += next.torn_bytes;
    all.bytes += next.bytes;
    record_places& p = all.places;
    const record_places& q = next.places;
    p.records += q.records;
    p.shifts = {p.shifts.count + q.shifts.count, {}};
    p.shift_bytes += q.shift_bytes;
    p.zero_runs = {p.zero_runs.count + q.zero_runs.count, {}};
    p.zero_bytes += q.zero_bytes;
    p.shapeless_runs = {p.shapeless_runs.count + q.shapeless_runs.count, {}};
    p.shapeless_records += q.shapeless_records;
    p.torn_bytes += q.torn_bytes;
    p.torn_offset = 0;
    p.left_out_records += q.left_out_records;
}

// A name selected that no call has may be one read in another code page: the first archive
// whose calls another code page would select says which.
void hint_other_encoding(const run_options& options, std::span<const archive_file> archives,
                         std::FILE* err) {
    for (const archive_file& archive : archives) {
        if (!archive.size()) {
            continue;
        }
        if (const std::optional<other_encoding> other =
                encoding_that_selects(archive.get(), *archive.size(), options.select)) {
            note_other_encoding(err, options.select, *other);
            return;
        }
    }
}

// Reads the archives in the order given into the consumer that `make` makes for the output, each
// in segments by `threads` threads where its size is known, as one archive: the consumer ends
// once, after the last.
template <typename Make>
run_end read_archives(const run_options& options, std::span<const archive_file> archives,
                      unsigned threads, std::FILE* out, std::FILE* err, const Make& make) {
    const std::string read_name =
        archives.size() == 1 ? archives[0].name() : std::to_string(archives.size()) + " files";
    progress_line progress(shows_progress(options, out, err) ? err : nullptr, read_name,
                           total_size(archives));
    const std::unique_ptr<call_consumer> consumer = make(progress);
    std::vector<file_findings> files;
    scan_result all;
    std::uintmax_t before = 0;
    for (const archive_file& archive : archives) {
        const record_tally counted = consumer->found();
        const scan_result scanned = scan_into(archive, *consumer, threads, before, progress);
        if (files.empty()) {
            all = scanned;
        } else {
            join_scan(all, scanned);
        }
        const record_tally found = consumer->found();
        files.push_back({&archive, scanned.places, found.bad_stamps - counted.bad_stamps,
                         found.wrong_amounts - counted.wrong_amounts});
        if (!scanned.read) {
            break;
        }
        // A file of which not one record has a record's shape is some other file given by
        // mistake: no output of it, rather than an empty one.
        if (scanned.places.records == 0 && scanned.places.shapeless_records > 0) {
            progress.clear();
            return failed(report_no_archive(err, archive.name(), scanned.places.shapeless_records));
        }
        before += archive.size().value_or(scanned.bytes);
    }
    const consumer_result result = consumer->finish(all);
    progress.clear();
    run_end end = report(files, all, result, unflushed(out), err);
    if (!end.error && result.found.selected == 0 && !options.select.network_prefix.empty()) {
        hint_other_encoding(options, archives, err);
    }
    return end;
}

// One callable of a case for each alternative of a variant: std::visit does not compile when an
// alternative has none.
template <typename... Case> struct cases : Case... { using Case::operator()...; };
template <typename... Case> cases(Case...) -> cases<Case...>;

// The output written: the archives read into the consumer of the output's form, or checked whole,
// or read and written anew as one.
run_end write_output(const run_options& options, unsigned threads, std::FILE* out, std::FILE* err) {
    const auto read_into = [&](const auto& make) {
        const opened_archives archives = open_archives(options, err);
        if (archives.error) {
            return failed(*archives.error);
        }
        return read_archives(options, archives.files, threads, out, err, make);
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
