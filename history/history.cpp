/*
 * Runs the whole command: the arguments are parsed, the archive is opened and locked, its size is
 * taken, and the chosen output is written. Reading is wrapped in the closure `source`, which makes
 * one pass over the file and hands each selected call to a visitor; build_summary gets the closure
 * itself, while the list, the CSV of calls and the net.log lines call it once. The first pass also
 * fills `findings`, from which the warnings after the output are made. A read error is reported
 * before a page error, and a failed write to `out` last.
 */
#include "history.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "archive_reader.h"
#include "call_output.h"
#include "call_record.h"
#include "csv_output.h"
#include "options.h"
#include "platform.h"
#include "progress.h"
#include "summary.h"
#include "summary_page.h"
#include "summary_table.h"

namespace nethist {

namespace {

// A stdio file that is closed when it goes.
class open_file {
  public:
    explicit open_file(std::FILE* file) : file_(file) {}
    ~open_file() {
        // fclose must not be given a null pointer, and get() is null when fopen failed.
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    // A copy would hold the same pointer, and the two destructors would close one file twice.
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

// What the passes over the file found besides the calls (counted in the first pass only).
struct archive_findings {
    std::uint64_t bad_stamps = 0;
    std::size_t torn_bytes = 0;
};

} // namespace

int run(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err) {
    run_options options;
    const parse_result parsed = parse_arguments(arguments, options);
    if (!parsed.ok) {
        say(err, "nethist: " + parsed.message + "\nTry 'nethist --help' for more information.\n");
        return exit_failure;
    }
    if (options.help) {
        std::fputs(help_text().c_str(), out);
        // fputs may leave the text in the buffer, so the flush is what brings out a full disk or a
        // closed pipe while the exit status can still tell of it.
        return std::fflush(out) == 0 && std::ferror(out) == 0 ? exit_ok : exit_failure;
    }
    if (options.version) {
        std::fputs(version_text().c_str(), out);
        return std::fflush(out) == 0 && std::ferror(out) == 0 ? exit_ok : exit_failure;
    }

    // Output that goes to a file or a pipe is written in large blocks.
    if (!platform::is_terminal(out)) {
        // The buffer of a stream may be changed only before anything is written to it, so this
        // stands ahead of every heading and line below.
        std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
    }
    const std::string& name = options.file;
    std::error_code same_ec;
    // With an error code given, a page file that does not exist yet makes equivalent() return
    // false instead of throwing, and the run goes on.
    if (options.html_file && std::filesystem::equivalent(*options.html_file, name, same_ec)) {
        say(err, "nethist: --html " + *options.html_file +
                     " names the file it reads; the page is never written over it\n"
                     "Try 'nethist --help' for more information.\n");
        return exit_failure;
    }
    // Declared ahead of the reader, which uses the same FILE, so it is closed after the reader has
    // gone, on each way out of the function.
    const open_file archive(std::fopen(name.c_str(), "rb"));
    if (archive.get() == nullptr) {
        say(err, "I could not open the file " + in_quotes(name) + "\n");
        return exit_failure;
    }
    // Under the lock no netcollect run appends; where the file system has no locks, the size the
    // file has now keeps a record being appended out of this run.
    platform::lock_file(archive.get(), platform::lock_mode::shared);
    std::error_code ec;
    // Taken after the lock, so that a record whose append ended while this run waited is counted
    // in. If the size cannot be had, `limit` stays empty and the progress line gets 0.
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
    archive_findings findings;
    bool first_pass = true;
    // May be called more than once: each pass after the first rewinds the reader. False means that
    // the rewind or the reading failed, and the calls visited until then are not the whole
    // archive.
    const call_source source = [&](const call_visitor& visit) {
        if (!first_pass && !reader.restart()) {
            return false;
        }
        // One object serves all records and is overwritten by the next one, so a visitor that
        // keeps a call has to copy it.
        call c{};
        while (true) {
            const std::span<const char> block = reader.next_block();
            if (block.empty()) {
                break;
            }
            // Relies on blocks being a whole number of records long; a shorter rest would make
            // `record` reach past the end of the block.
            for (std::size_t at = 0; at < block.size(); at += record_layout::record_size) {
                const record_bytes record(block.data() + at, record_layout::record_size);
                const record_kind kind = read_call(record, c);
                if (kind == record_kind::call) {
                    if (selects(options.select, c)) {
                        visit(c);
                    }
                } else if (kind == record_kind::bad_stamp && first_pass) {
                    ++findings.bad_stamps;
                }
            }
            progress.update(reader.bytes_read());
        }
        if (first_pass) {
            findings.torn_bytes = reader.torn_bytes();
        }
        first_pass = false;
        return !reader.failed();
    };

    bool read = true;
    std::uint64_t lines = 0;
    page_result page = page_result::written;
    switch (options.output()) {
    case output_kind::summary:
    case output_kind::csv:
        // CSV has two forms: with a grouping it shares the summary's path, without one it falls
        // through to the calls below.
        if (options.output() == output_kind::summary || options.by) {
            const std::optional<summary> s =
                build_summary(options.grouping_or_month(), options.rounded, source);
            read = s.has_value();
            // Cleared before the table is written, as both may go to the same terminal.
            progress.clear();
            if (s && options.csv) {
                write_summary_csv(out, *s);
            } else if (s && options.html_file) {
                page = write_page_file(*options.html_file, summary_page(*s, name, options.select));
            } else if (s) {
                std::optional<bar_charset> bars;
                if (options.bars) {
                    bars = options.ascii ? bar_charset::ascii : bar_charset::unicode;
                }
                write_summary_table(out, *s, name, options.select, bars);
            }
            break;
        }
        write_csv_call_heading(out);
        {
            // The inner block ends the writer's life here, so whatever its destructor still writes
            // comes before the flush and the error check below. The name hides the outer `lines`,
            // which counts net.log lines.
            block_writer lines(out);
            read = source([&](const call& c) { write_csv_call(lines, c, options.rounded); });
        }
        break;
    case output_kind::list:
        write_list_heading(out);
        {
            block_writer lines(out);
            read = source([&](const call& c) { write_list_line(lines, c, options.rounded); });
        }
        break;
    case output_kind::net_log:
        read = source([&](const call& c) {
            write_net_log_line(out, c);
            ++lines;
        });
        break;
    }
    progress.clear();

    // Checked before the messages but reported after them, so that a read error, the likelier
    // cause of short output, is named first. ferror also catches a write that failed earlier, when
    // the last flush went well.
    const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
    if (!read) {
        say(err, "I could not read the file " + in_quotes(name) + "\n");
        return exit_failure;
    }
    if (page != page_result::written) {
        say(err, std::string(page == page_result::not_created ? "I could not create the file "
                                                              : "I could not write the file ") +
                     in_quotes(*options.html_file) + "\n");
        return exit_failure;
    }
    if (findings.torn_bytes > 0) {
        say(err, "nethist: warning: " + in_quotes(name) + " ends in " +
                     std::to_string(findings.torn_bytes) + " byte" +
                     (findings.torn_bytes == 1 ? "" : "s") +
                     " that are not a whole record; they were left out\n");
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
        say(err, "I could not write to standard output\n");
        return exit_failure;
    }
    return exit_ok;
}

} // namespace nethist
