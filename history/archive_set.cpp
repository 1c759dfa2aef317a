// Opening the archives a run reads, each under its shared lock, and the messages of a file that
// could not be opened or that is the output's own.
#include "archive_set.h"

#include <chrono>
#include <filesystem>

#include "archive/selection.h"
#include "diagnostics.h"
#include "lock_wait.h"
#include "output/output_file.h"
#include "platform.h"
#include "text/outside_text.h"

namespace nethist {

namespace {

// A named output is never written over an archive it is made from, whatever name leads to it.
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

} // namespace

std::optional<std::string> open_checked(const run_options& options, archive_file& archive,
                                        const std::string& name, std::FILE* err) {
    if (std::optional<std::string> opened = open_archive(archive, name, options, err)) {
        return opened;
    }
    return output_is_archive(options, archive, err);
}

opened_archives open_archives(const run_options& options, std::FILE* err) {
    opened_archives opened;
    opened.files.reserve(options.files.size());
    for (const std::string& name : options.files) {
        archive_file& archive = opened.files.emplace_back();
        if (std::optional<std::string> refused = open_checked(options, archive, name, err)) {
            opened.files.pop_back();
            opened.error = std::move(refused);
            break;
        }
    }
    return opened;
}

std::uintmax_t total_size(std::span<const archive_file> archives) {
    std::uintmax_t total = 0;
    for (const archive_file& archive : archives) {
        total += archive.size().value_or(0);
    }
    return total;
}

} // namespace nethist
