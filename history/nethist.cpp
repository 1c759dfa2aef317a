#include "nethist.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "archive/call_record.h"
#include "archive/lost_places.h"
#include "archive/selection.h"
#include "health_run.h"
#include "options.h"
#include "output/call_output.h"
#include "output/csv_output.h"
#include "output/health_check.h"
#include "output/progress.h"
#include "output/summary_table.h"
#include "page/summary_page.h"
#include "platform.h"
#include "summary/summary.h"

namespace nethist {

namespace {

// A stdio file that is closed when it goes.
class open_file {
  public:
    explicit open_file(std::FILE* file) : file_(file) {}
    ~open_file() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    std::FILE* get() const {
        return file_;
    }

  private:
    std::FILE* file_;
};

std::string in_quotes(std::string_view name) {
    std::string text(1, '"');
    text += name;
    text += '"';
    return text;
}

void say(std::FILE* err, const std::string& text) {
    std::fputs(text.c_str(), err);
}

// Records per segment: a summary's workers total 65536 records (3.75 MiB) apart before their
// totals join the summary's; lines are written out every 1024 records (60 KiB).
constexpr std::size_t summary_segment_records = std::size_t{1} << 16;
constexpr std::size_t line_segment_records = 1024;
// Without NETHIST_THREADS a run reads with as many threads as there are processors, up to 12;
// the workers of a network or node summary each keep the totals of every node, so those read
// with 2 at most.
constexpr unsigned most_default_threads = 12;
constexpr unsigned node_summary_threads = 2;

unsigned threads_for(const run_options& options, unsigned processors) {
    const bool summary = options.output() == output_kind::summary || options.by;
    if (summary && !is_time_grouping(options.grouping_or_month())) {
        return std::min(processors, node_summary_threads);
    }
    return std::min(processors, most_default_threads);
}

// A worker of a run that writes the selected calls; each in cache lines of its own, since it
// changes for every call.
struct alignas(64) line_worker {
    block_writer lines{nullptr};
    std::uint64_t count = 0; // lines written
    std::uint64_t bad_stamps = 0;
};

// What the first pass over the file found besides the calls.
struct archive_findings {
    std::uint64_t bad_stamps = 0;
    std::size_t torn_bytes = 0;
};

// A failure of the run: its message on `err`; a check also says it in its status line, which
// ends with its exit status.
int fail(bool check, std::FILE* out, std::FILE* err, const std::string& text) {
    say(err, text);
    if (!check) {
        return exit_failure;
    }
    std::string line = text.substr(0, text.find('\n'));
    if (line.rfind("nethist: ", 0) == 0) {
        line.erase(0, 9);
    }
    std::fputs((unknown_check_line(line) + "\n").c_str(), out);
    std::fflush(out);
    return static_cast<int>(check_status::unknown);
}

moment clock_now() {
    const std::time_t t = std::time(nullptr);
    const std::tm* local = std::localtime(&t);
    if (local == nullptr) {
        return {};
    }
    return {day_number({local->tm_year + 1900, local->tm_mon + 1, local->tm_mday}),
            local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec};
}

// One line for the records that lost their place: how many, and where the runs of them begin.
std::string lost_place_warning(const std::string& name, const lost_places& lost) {
    const bool one = lost.records == 1;
    std::string text = "nethist: warning: " + std::to_string(lost.records) +
                       (one ? " record of " : " records of ") + in_quotes(name) +
                       (one ? " has lost its place" : " have lost their place");
    const std::size_t listed = lost.run_starts.size();
    text +=
        lost.runs == 1 ? " from byte " : " in " + std::to_string(lost.runs) + " runs, from bytes ";
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) {
            text += i + 1 == listed && lost.runs == listed ? " and " : ", ";
        }
        text += std::to_string(lost.run_starts[i]);
    }
    if (lost.runs > listed) {
        text += " and " + std::to_string(lost.runs - listed) + " more";
    }
    return text + " on (a byte lost or added before " + (one ? "it" : "them") + ") and " +
           (one ? "was" : "were") + " left out\n";
}

} // namespace

int run(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err) {
    run_options options;
    const parse_result parsed = parse_arguments(arguments, options);
    if (!parsed.ok) {
        return fail(asks_for_check(arguments), out, err,
                    "nethist: " + parsed.message +
                        "\nTry 'nethist --help' for more information.\n");
    }
    const bool check = options.check;
    if (options.help) {
        std::fputs(help_text().c_str(), out);
        return std::fflush(out) == 0 && std::ferror(out) == 0 ? exit_ok : exit_failure;
    }
    if (options.version) {
        std::fputs(version_text().c_str(), out);
        return std::fflush(out) == 0 && std::ferror(out) == 0 ? exit_ok : exit_failure;
    }

    // Output that goes to a file or a pipe is written in large blocks.
    if (!platform::is_terminal(out)) {
        std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
    }
    const std::string& name = options.file;
    std::error_code same_ec;
    if (options.html_file && std::filesystem::equivalent(*options.html_file, name, same_ec)) {
        say(err, "nethist: --html " + *options.html_file +
                     " names the file it reads; the page is never written over it\n"
                     "Try 'nethist --help' for more information.\n");
        return exit_failure;
    }
    unsigned threads = threads_for(options, processor_count());
    if (const char* setting = std::getenv("NETHIST_THREADS"); setting != nullptr) {
        const std::optional<unsigned> chosen = parse_threads_setting(setting);
        if (!chosen) {
            say(err, "nethist: NETHIST_THREADS is " + in_quotes(setting) +
                         ", not a number of threads from 1 to " + std::to_string(most_threads) +
                         "\n");
            return exit_failure;
        }
        threads = *chosen;
    }
    const open_file archive(std::fopen(name.c_str(), "rb"));
    if (archive.get() == nullptr) {
        return fail(check, out, err, "I could not open the file " + in_quotes(name) + "\n");
    }
    // Under the lock no netcollect run appends; where the file system has no locks, the size the
    // file has now keeps a record being appended out of this run.
    platform::lock_file(archive.get(), platform::lock_mode::shared);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(name, ec);
    std::optional<std::uintmax_t> limit;
    if (!ec) {
        limit = size;
    }

    archive_reader reader(archive.get(), limit);
    // Calls written one by one to the same terminal would mix with the progress line.
    const bool streams_calls = options.output() != output_kind::summary && !options.by;
    const bool show_progress =
        platform::is_terminal(err) && !(streams_calls && platform::is_terminal(out));
    progress_line progress(show_progress ? err : nullptr, name, limit.value_or(0));

    // The archive is read in segments by several threads where its size is known; a summary of
    // calls that are out of time order reads it again, in one thread, from `source`.
    scan_plan plan{limit, summary_segment_records, threads};
    const call_source source = [&](const call_visitor& visit) {
        if (!reader.restart()) {
            return false;
        }
        while (true) {
            const std::span<const char> block = reader.next_block();
            if (block.empty()) {
                break;
            }
            visit_calls(block, options.select, visit);
            progress.update(reader.bytes_read());
        }
        return !reader.failed();
    };
    std::vector<std::uint64_t> bad_stamps(threads, 0);
    scan_result scanned;

    bool read = true;
    std::uint64_t lines = 0;
    page_result page = page_result::written;
    int status = exit_ok;
    if (options.health || options.check || options.prometheus_file) {
        const moment now = options.now.value_or(clock_now());
        const std::optional<health_report> report =
            gather_health(options, now, archive.get(), reader, plan, progress, scanned);
        progress.clear();
        read = report.has_value();
        if (report) {
            bad_stamps[0] = report->archive.bad_stamps;
            const health_written w = write_health(options, *report, out, status);
            if (w != health_written::written) {
                return fail(false, out, err,
                            std::string(w == health_written::not_created
                                            ? "I could not create the file "
                                            : "I could not write the file ") +
                                in_quotes(*options.prometheus_file) + "\n");
            }
        }
    } else if (options.output() == output_kind::summary || options.by) {
        // The totals go before the summary is written, and their memory with them.
        const std::optional<summary> s = [&]() -> std::optional<summary> {
            segmented_summary totals(options.grouping_or_month(), options.rounded, plan.threads);
            plan.worker_limit = &totals.worker_limit();
            scanned = scan_archive(
                archive.get(), reader, plan,
                [&](unsigned worker, std::span<const char> records) {
                    bad_stamps[worker] += totals.add_records(worker, records, options.select);
                },
                [&](unsigned worker, std::uintmax_t done) {
                    totals.end_segment(worker);
                    progress.update(done);
                });
            return scanned.read ? totals.finish(source) : std::nullopt;
        }();
        read = s.has_value();
        progress.clear();
        if (s && options.csv) {
            write_summary_csv(out, *s);
        } else if (s && options.html_file) {
            page = write_page_file(*options.html_file, *s, name, options.select);
        } else if (s) {
            std::optional<bar_charset> bars;
            if (options.bars) {
                bars = options.ascii ? bar_charset::ascii : bar_charset::unicode;
            }
            write_summary_table(out, *s, name, options.select, bars);
        }
    } else {
        // Every worker gathers the lines of its segment and writes them out in its turn.
        plan.segment_records = line_segment_records;
        std::deque<line_worker> workers(threads);
        const output_kind kind = options.output();
        if (kind == output_kind::csv) {
            write_csv_call_heading(out);
        } else if (kind == output_kind::list) {
            write_list_heading(out);
        }
        scanned = scan_archive(
            archive.get(), reader, plan,
            [&](unsigned worker, std::span<const char> records) {
                line_worker& w = workers[worker];
                w.bad_stamps += visit_calls(records, options.select, [&](const call& c) {
                    if (kind == output_kind::csv) {
                        write_csv_call(w.lines, c, options.rounded);
                    } else if (kind == output_kind::list) {
                        write_list_line(w.lines, c, options.rounded);
                    } else {
                        write_net_log_line(w.lines, c);
                        ++w.count;
                    }
                });
            },
            [&](unsigned worker, std::uintmax_t done) {
                workers[worker].lines.write_to(out);
                progress.update(done);
            });
        read = scanned.read;
        for (const line_worker& w : workers) {
            lines += w.count;
            bad_stamps[0] += w.bad_stamps;
        }
    }
    archive_findings findings;
    findings.torn_bytes = scanned.torn_bytes;
    for (const std::uint64_t count : bad_stamps) {
        findings.bad_stamps += count;
    }
    progress.clear();

    const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
    if (!read) {
        return fail(check, out, err, "I could not read the file " + in_quotes(name) + "\n");
    }
    if (page != page_result::written) {
        say(err, std::string(page == page_result::not_created ? "I could not create the file "
                                                              : "I could not write the file ") +
                     in_quotes(*options.html_file) + "\n");
        return exit_failure;
    }
    if (scanned.lost.records > 0) {
        say(err, lost_place_warning(name, scanned.lost));
    }
    if (findings.torn_bytes > 0) {
        const bool one = findings.torn_bytes == 1;
        say(err, "nethist: warning: " + in_quotes(name) + " ends in " +
                     std::to_string(findings.torn_bytes) +
                     (one ? " byte that is" : " bytes that are") + " not a whole record; " +
                     (one ? "it was" : "they were") + " left out\n");
    }
    if (findings.bad_stamps > 0) {
        const bool one = findings.bad_stamps == 1;
        say(err, "nethist: warning: " + std::to_string(findings.bad_stamps) +
                     (one ? " record" : " records") + " of " + in_quotes(name) +
                     (one ? " has" : " have") + " no real date or time and " +
                     (one ? "was" : "were") + " left out\n");
    }
    if (lines > vantor_line_limit) {
        say(err, "nethist: warning: " + std::to_string(lines) +
                     " net.log lines written; vantor analyses the first " +
                     std::to_string(vantor_line_limit) + "\n");
    }
    if (!written) {
        return fail(check, out, err, "I could not write to standard output\n");
    }
    return status;
}

} // namespace nethist
