#include "collector.h"

#include "cumulative_log.h"
#include "cumulative_record.h"
#include "daily_log_reader.h"

#include <cstdio>
#include <optional>

namespace netcollect {

namespace fs = std::filesystem;

namespace {

collect_result could_not(std::string_view what, std::string_view name) {
    return {exit_file_error,
            "I could not " + std::string(what) + " the file \"" + std::string(name) + "\"\n"};
}

// Appends the new calls of one daily log; nothing when all went well.
std::optional<collect_result> collect_daily_log(const fs::path& directory, std::string_view name,
                                                bool first_of_run) {
    const fs::path cumulative_log = directory / cumulative_log_name;
    const unique_file log(std::fopen((directory / name).string().c_str(), "rb"));
    if (!log) {
        return could_not("open", name);
    }
    // A torn record can only be there when the run begins: this run appends whole records only.
    // It is looked for once the first daily log is known to be there, so that a run whose first
    // daily log is missing leaves netlog.vtb exactly as it was.
    if (first_of_run && cut_torn_record(cumulative_log) == repair_status::failed) {
        return could_not("write", cumulative_log_name);
    }
    const std::optional<call_key> newest = read_newest_key(cumulative_log);
    // The reader asks for large blocks itself; a stream buffer would only add a copy.
    std::setvbuf(log.get(), nullptr, _IONBF, 0);

    record_appender out(cumulative_log);
    if (out.open() != append_status::ok) {
        return could_not("open", cumulative_log_name);
    }
    const call_filter filter(newest);
    daily_log_reader reader(log.get());
    while (const std::optional<std::string_view> piece = reader.next()) {
        if (!is_call_record_line(*piece) || !filter.is_newer(build_call_key(*piece))) {
            continue;
        }
        build_cumulative_record(*piece, out.next_record());
        if (out.commit_record() != append_status::ok) {
            return could_not("write", cumulative_log_name);
        }
    }
    if (out.close() != append_status::ok) {
        return could_not("write", cumulative_log_name);
    }
    // The calls read before the error are kept; the rest of the log was not seen, so the run
    // stops rather than go on as if the log had ended there.
    if (reader.failed()) {
        return could_not("read", name);
    }
    return std::nullopt;
}

} // namespace

collect_result collect_daily_logs(const fs::path& directory) {
    for (const std::string_view name : daily_log_names) {
        const bool first_of_run = name == daily_log_names.front();
        if (std::optional<collect_result> failure =
                collect_daily_log(directory, name, first_of_run)) {
            return *failure;
        }
    }
    return {};
}

int run() {
    const collect_result result = collect_daily_logs(".");
    if (!result.diagnostic.empty()) {
        std::fputs(result.diagnostic.c_str(), stderr);
    }
    return result.status;
}

} // namespace netcollect
