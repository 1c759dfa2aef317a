// The collector's run: the daily logs in turn, appended under the lock on netlog.vtb.
#include "collector.h"

#include "cumulative_log.h"
#include "cumulative_record.h"
#include "daily_log_reader.h"
#include "file_message.h"

#include <cstdio>
#include <optional>
#include <string>

namespace netcollect {

namespace fs = std::filesystem;

namespace {

collect_result could_not(std::string_view what, std::string_view name) {
    return {exit_status::failure, files::could_not(what, name)};
}

// Appends the calls of the open daily log `name` that are newer than `newest`; nothing when all
// went well.
std::optional<collect_result> append_new_calls(std::FILE* log, std::string_view name,
                                               const std::optional<call_key>& newest,
                                               record_appender& out) {
    // The reader asks for large blocks itself; a stream buffer would only add a copy.
    std::setvbuf(log, nullptr, _IONBF, 0);
    const call_filter filter(newest);
    daily_log_reader reader(log);
    while (const std::optional<std::string_view> piece = reader.next()) {
        if (!is_call_record_line(*piece) || !filter.is_newer(build_call_key(*piece))) {
            continue;
        }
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

// Cuts the NUL bytes a power cut left at the end of netlog.vtb, saying so on `notices`; false
// when they could not be cut off.
bool cut_unwritten_tail(const fs::path& cumulative_log, std::FILE* notices) {
    const zero_tail tail = cut_zero_tail(cumulative_log);
    if (tail.cut > 0 && !tail.failed) {
        const std::string line = "netcollect: cut " + std::to_string(tail.cut) +
                                 " NUL bytes off the end of the file \"" +
                                 cumulative_log.filename().string() +
                                 "\": a power cut left them where records were being appended\n";
        std::fputs(line.c_str(), notices);
        std::fflush(notices);
    }
    return !tail.failed;
}

files::unique_file open_daily_log(const fs::path& directory, std::string_view name) {
    return files::open(directory / name, "rb");
}

// Collects the daily logs into the open and locked netlog.vtb; nothing when all went well.
std::optional<collect_result> collect_locked(const fs::path& directory,
                                             files::unique_file first_log, record_appender& out,
                                             std::FILE* notices) {
    const fs::path cumulative_log = directory / cumulative_log_name;
    // A hole or a torn record can only be there when the run begins: a run appends whole records
    // only, and no other run appends while this one holds the lock.
    if (!cut_unwritten_tail(cumulative_log, notices) ||
        cut_torn_record(cumulative_log) == repair_status::failed) {
        return could_not("write", cumulative_log_name);
    }
    files::unique_file log = std::move(first_log);
    for (const std::string_view name : daily_log_names) {
        if (!log) {
            log = open_daily_log(directory, name);
        }
        if (!log) {
            return could_not("open", name);
        }
        // Read afresh under the lock: a run that waited for another appends only what is new
        // after the other's appends.
        if (std::optional<collect_result> failure =
                append_new_calls(log.get(), name, read_last_record_key(cumulative_log), out)) {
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
    record_appender out(directory / cumulative_log_name);
    if (out.open(notices) != append_status::ok) {
        return could_not("open", cumulative_log_name);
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
