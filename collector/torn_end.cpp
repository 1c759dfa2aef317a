// A torn append at the end of netlog.vtb, told from text by the daily logs.
//
// Implementation details: the records a run appends after the last record are those of the daily
// logs in turn, each log's calls newer than the last record as the log begins; they are built
// until they reach past the end's last byte other than NUL, and compared with the end byte by
// byte. Only that many records are held, however long the daily logs are.
#include "torn_end.h"

#include "collector.h"
#include "cumulative_record.h"
#include "daily_log_reader.h"
#include "platform.h"
#include "record_rule.h"
#include "unique_file.h"

#include <algorithm>
#include <optional>
#include <string>

namespace netcollect {

namespace fs = std::filesystem;

namespace {

// The first `size` bytes that a run appends after the record whose key is `newest` (none: an
// archive without records), or fewer where the daily logs hold fewer.
std::string appended_bytes(const fs::path& directory, std::optional<call_key> newest,
                           std::uint64_t size) {
    std::string bytes;
    for (const std::string_view name : daily_log_names) {
        const files::unique_file log = files::open(directory / name, "rb");
        if (!log) {
            break; // the run stops at this log too
        }
        const call_filter filter(newest);
        daily_log_reader reader(log.get());
        while (bytes.size() < size) {
            const std::optional<std::string_view> piece = reader.next();
            if (!piece) {
                break;
            }
            const call_key key = is_call_record_line(*piece) ? build_call_key(*piece) : call_key{};
            if (is_call_record_line(*piece) && record_rule::is_stamp(key.data()) &&
                filter.is_newer(key)) {
                cumulative_record record;
                build_cumulative_record(*piece, record);
                bytes.append(record.data(), record.size());
                newest = key;
            }
        }
    }
    return bytes;
}

// Whether each byte of `end` other than NUL is the byte of `appended` at its place.
bool agrees(std::string_view end, std::string_view appended) {
    if (end.size() > appended.size()) {
        return false;
    }
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (end[i] != '\0' && end[i] != appended[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

archive_end with_torn_append(const fs::path& directory, const fs::path& cumulative_log,
                             archive_end end) {
    if (end.what != archive_end::kind::mistaken_text || !end.records_end) {
        return end;
    }
    const std::uint64_t from = *end.records_end;
    const std::string appended = appended_bytes(directory, end.newest, end.text_bytes);
    if (appended.size() < end.text_bytes) {
        return end;
    }
    std::string stands(static_cast<std::size_t>(end.text_bytes), '\0');
    const files::unique_file in = files::open(cumulative_log, "rb");
    if (!in || platform::read_at(in.get(), from, stands.data(), stands.size()) != stands.size() ||
        !agrees(stands, appended)) {
        return end;
    }
    const std::uint64_t text_nul =
        static_cast<std::uint64_t>(std::count(stands.begin(), stands.end(), '\0'));
    end.what = archive_end::kind::records;
    end.keep = from;
    end.nul_bytes = text_nul + (end.size - from - end.text_bytes);
    end.text_bytes = 0;
    return end;
}

} // namespace netcollect
