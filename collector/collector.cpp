// The collector's run: the daily logs in turn, appended under the lock on netlog.vtb.
#include "collector.h"

#include "cumulative_log.h"
#include "cumulative_record.h"
#include "daily_log_reader.h"
#include "file_message.h"
#include "hole_filler.h"
#include "platform.h"
#include "record_rule.h"
#include "shell_word.h"
#include "torn_end.h"

#include <cstdio>
#include <optional>
#include <string>

namespace netcollect {

namespace fs = std::filesystem;

namespace {

collect_result could_not(std::string_view what, std::string_view name) {
    return {exit_status::failure, files::could_not(what, name)};
}

// Cuts off what `end` says is no record before the first record is appended, saying so on
// `notices` when NUL bytes were among it; false when it could not be cut off.
bool cut_before_append(const fs::path& cumulative_log, const archive_end& end, std::FILE* notices) {
    if (end.keep >= end.size) {
        return true;
    }
    if (!platform::resize_file(cumulative_log, end.keep)) {
        return false;
    }
    if (end.nul_bytes > 0) {
        const std::string line = "netcollect: cut " + std::to_string(end.nul_bytes) +
                                 " NUL bytes off the end of the file \"" +
                                 cumulative_log.filename().string() +
                                 "\": a power cut left them where records were being appended\n";
        std::fputs(line.c_str(), notices);
        std::fflush(notices);
    }
    return true;
}

// Appends the calls of the open daily log `name` that are newer than the newest stored call,
// the last record of `end`, once what stands after that record is cut off; nothing when all went
// well.
std::optional<collect_result> append_new_calls(std::FILE* log, std::string_view name,
                                               const fs::path& cumulative_log,
                                               const archive_end& end, record_appender& out,
                                               std::FILE* notices) {
    // The reader asks for large blocks itself; a stream buffer would only add a copy.
    std::setvbuf(log, nullptr, _IONBF, 0);
    const call_filter filter(end.newest);
    daily_log_reader reader(log);
    bool cut = false;
    while (const std::optional<std::string_view> piece = reader.next()) {
        if (!is_call_record_line(*piece)) {
            continue;
        }
        // A line whose key is no date and time (a banner of "=", a line cut short) is no call.
        const call_key key = build_call_key(*piece);
        if (!record_rule::is_stamp(key.data()) || !filter.is_newer(key)) {
            continue;
        }
        if (!cut && !cut_before_append(cumulative_log, end, notices)) {
            return could_not("write", cumulative_log_name);
        }
        cut = true;
        build_cumulative_record(*piece, out.next_record());
        if (out.commit_record() != append_status::ok) {
            return could_not("write", cumulative_log_name);
        }
    }
    // The next daily log's newest key is read from the file, so this log's last batch goes out
    // now.
    if (out.write_batch() != append_status::ok) {
        return could_not("write", cumulative_log_name);
    }
    // The calls read before the error are kept; the rest of the log was not seen, so the run
    // stops rather than go on as if the log had ended there.
    if (reader.failed()) {
        return could_not("read", name);
    }
    return std::nullopt;
}

// Says where the records of netlog.vtb stop and how to mend the file.
collect_result not_records(const archive_end& end) {
    const std::string file = "netcollect: the file \"" + std::string(cumulative_log_name) + "\" ";
    const std::string bytes = std::to_string(end.text_bytes) + " bytes";
    std::string what;
    if (!end.records_end) {
        what = file + "holds no record in its last " + bytes +
               "; nothing was appended. Find where its records stop (nethist --verify), cut it "
               "there and run netcollect again\n";
    } else if (*end.records_end == 0) {
        what = file + "holds no record: its " + bytes +
               " are no records and no part of one; nothing was appended. Look at them, move the "
               "file aside and run netcollect again\n";
    } else {
        const std::string at = std::to_string(*end.records_end);
        what = file + "stops being records at byte " + at + ": the " + bytes +
               " after its last record are no records and no part of one; nothing was appended. "
               "Look at them, cut the file to its first " +
               at + " bytes and run netcollect again\n";
    }
    return {exit_status::failure, what};
}

// The command that writes the archive `name` anew as `name`.new, each name one word of the shell.
std::string mend_command(const std::string& name) {
    return "nethist --vtb " + shell::shell_word(name + ".new") + " " + shell::shell_word(name);
}

// Says that the records of netlog.vtb are each followed by a line end, and how to mend the file.
collect_result line_ended(const archive_end& end) {
    const bool cr_lf = end.layout == record_rule::record_end::cr_lf;
    const std::string name(cumulative_log_name);
    return {exit_status::failure,
            "netcollect: the records of the file \"" + name + "\" are each followed by " +
                (cr_lf ? "CR LF (62 bytes a record)" : "LF (61 bytes a record)") +
                ", which netcollect does not write; nothing was appended. Write it anew without "
                "them (" +
                mend_command(name) + "), rename " + name + ".new to " + name +
                " and run netcollect again\n"};
}

// Says that damage just before the end of netlog.vtb would hide the records appended after it.
collect_result append_unread(const archive_end& end) {
    const std::string name(cumulative_log_name);
    return {exit_status::failure,
            "netcollect: the file \"" + name + "\" is damaged just before byte " +
                std::to_string(end.keep) +
                ", where a record appended would not be read as one; nothing was appended. Write "
                "it anew without the damage (" +
                mend_command(name) + "), rename " + name + ".new to " + name +
                " and run netcollect again\n"};
}

// The end of netlog.vtb as the run judges it: read by the rule of records, a torn start of this
// run's appends told from text, and an end after which an append would not be read as records.
archive_end judged_end(const fs::path& directory, const fs::path& cumulative_log) {
    archive_end end = with_torn_append(directory, cumulative_log, read_archive_end(cumulative_log));
    if (end.what == archive_end::kind::records &&
        !appended_records_are_read(cumulative_log, end.keep)) {
        end.what = archive_end::kind::append_unread;
    }
    return end;
}

files::unique_file open_daily_log(const fs::path& directory, std::string_view name) {
    return files::open(directory / name, "rb");
}

// Collects the daily logs into the open and locked netlog.vtb; nothing when all went well.
std::optional<collect_result> collect_locked(const fs::path& directory,
                                             files::unique_file first_log, record_appender& out,
                                             std::FILE* notices) {
    const fs::path cumulative_log = directory / cumulative_log_name;
    files::unique_file log = std::move(first_log);
    for (const std::string_view name : daily_log_names) {
        if (!log) {
            log = open_daily_log(directory, name);
        }
        if (!log) {
            return could_not("open", name);
        }
        // Read afresh under the lock: a run that waited for another appends only what is new
        // after the other's appends. A hole or a torn record can only be there when the run
        // begins: a run appends whole records only, and no other run appends while this one
        // holds the lock.
        const archive_end end = judged_end(directory, cumulative_log);
        if (end.what == archive_end::kind::mistaken_text) {
            return not_records(end);
        }
        if (end.what == archive_end::kind::line_ended) {
            return line_ended(end);
        }
        if (end.what == archive_end::kind::append_unread) {
            return append_unread(end);
        }
        if (std::optional<collect_result> failure =
                append_new_calls(log.get(), name, cumulative_log, end, out, notices)) {
            return failure;
        }
        log.reset();
    }
    return std::nullopt;
}

} // namespace

collect_result collect_daily_logs(const fs::path& directory, std::FILE* notices) {
    // netlog.vtb is opened and locked only once the first daily log is known to be there, so
    // that a run whose first daily log is missing leaves netlog.vtb exactly as it was.
    files::unique_file first_log = open_daily_log(directory, daily_log_names.front());
    if (!first_log) {
        return could_not("open", daily_log_names.front());
    }
    // A pipe or a device would hold the run in its open, or take records it cannot keep.
    const fs::path cumulative_log = directory / cumulative_log_name;
    if (platform::kind_of(cumulative_log) == platform::path_kind::other) {
        return {exit_status::failure, "netcollect: the file \"" + std::string(cumulative_log_name) +
                                          "\" is no regular file (a pipe or a device); records are "
                                          "appended to a regular file only\n"};
    }
    record_appender out(cumulative_log);
    if (out.open(notices) != append_status::ok) {
        return could_not("open", cumulative_log_name);
    }
    const archive_end end = judged_end(directory, cumulative_log);
    if (fill_holes(directory, cumulative_log, end, notices) != fill_status::ok) {
        out.close();
        return could_not("write", cumulative_log_name);
    }
    const std::optional<collect_result> failure =
        collect_locked(directory, std::move(first_log), out, notices);
    // What was appended before a failure is flushed to disk as well; the first failure is the
    // one reported.
    const append_status closed = out.close();
    if (failure) {
        return *failure;
    }
    if (closed != append_status::ok) {
        return could_not("write", cumulative_log_name);
    }
    return {};
}

int run() {
    const collect_result result = collect_daily_logs(".", stderr);
    if (!result.diagnostic.empty()) {
        std::fputs(result.diagnostic.c_str(), stderr);
    }
    return result.status;
}

} // namespace netcollect
