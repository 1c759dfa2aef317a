// netlog.vtb: its end read by the rule of records, and the appends.
//
// Implementation details: the end is read in two steps. The NUL bytes at the end are skipped
// reading back from the end (one byte for a file that does not end in NUL, then blocks); then
// the bytes before them are held, a few kilobytes first and, when those hold no record, up to
// search_reach bytes, and the records of their slots found. The append stream is unbuffered, so
// each batch reaches the file with a single write call of a whole number of records. Before a
// batch goes out the size of the file is taken; if the write fails or falls short (a full disk, a
// file size limit), the file is cut back to that size plus the whole records that did land. A
// file that cannot be cut back (a device such as /dev/full) is only reported.
#include "cumulative_log.h"

#include "lock_wait.h"
#include "platform.h"
#include "record_rule.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace netcollect {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t zero_block_size = 65536;
// Bytes held first before the file's last byte other than NUL.
constexpr std::uint64_t first_reach = 4096;

// Opened unbuffered: the reads go where they are asked and take no whole block around them.
files::unique_file open_for_reading(const fs::path& file) {
    files::unique_file in = files::open(file, "rb");
    if (in) {
        std::setvbuf(in.get(), nullptr, _IONBF, 0);
    }
    return in;
}

// Where the file's last byte other than NUL ends: its size less the NUL bytes at its end.
std::optional<std::uint64_t> content_end(std::FILE* in, std::uint64_t size) {
    std::vector<char> block(1);
    std::uint64_t end = size;
    while (end > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end));
        if (platform::read_at(in, end - n, block.data(), n) != n) {
            return std::nullopt;
        }
        std::size_t kept = n;
        while (kept > 0 && block[kept - 1] == '\0') {
            --kept;
        }
        end -= n - kept;
        if (kept > 0) {
            break;
        }
        block.resize(zero_block_size);
    }
    return end;
}

// Where the last record of the file begins, looked for in the `reach` bytes before `content`,
// the end of its last byte other than NUL: nothing when there is none; false when they cannot be
// read. `bytes` keeps what was read, from `held.offset` on.
struct last_record_search {
    bool read = false;
    std::optional<std::uint64_t> last;
    std::uint64_t from = 0; // the bytes looked at begin here
};
last_record_search find_last_record(std::FILE* in, std::uint64_t size, std::uint64_t content,
                                    std::uint64_t reach, std::vector<char>& bytes,
                                    record_rule::held_bytes& held) {
    // A record's stamp stands before `content`, and the record ends less than 60 bytes after it.
    const std::uint64_t to = std::min(size, content + record_size);
    const std::uint64_t from = content > reach ? content - reach : 0;
    bytes.resize(static_cast<std::size_t>(to - from));
    if (platform::read_at(in, from, bytes.data(), bytes.size()) != bytes.size()) {
        return {};
    }
    held = {bytes, from, size};
    // The slots near the first bytes held lack the context that tells their records.
    const std::uint64_t first_slot =
        from == 0 ? 0 : (from + record_rule::place_context) / record_size + 1;
    const std::uint64_t end_slot =
        std::min(record_rule::slot_count(size), record_rule::slot_count(to) + 1);
    const std::vector<std::uint64_t> read =
        first_slot < end_slot ? record_rule::records_read(held, first_slot, end_slot)
                              : std::vector<std::uint64_t>{};
    last_record_search found{true, std::nullopt, from == 0 ? 0 : first_slot * record_size};
    if (!read.empty()) {
        found.last = read.back();
    }
    return found;
}

// The longest run of bytes other than NUL in [from, to), both held.
std::uint64_t longest_text(const record_rule::held_bytes& held, std::uint64_t from,
                           std::uint64_t to) {
    std::uint64_t longest = 0;
    std::uint64_t run = 0;
    for (std::uint64_t at = from; at < to; ++at) {
        run = *held.at(at) == '\0' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Whether a stamp stands anywhere in [from, to), both held: part of a record out of its place,
// which a record appended after it could complete.
bool holds_a_stamp(const record_rule::held_bytes& held, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t at = from; at + key_size <= to; ++at) {
        if (record_rule::is_stamp(held.at(at))) {
            return true;
        }
    }
    return false;
}

// What stands after the record that ends at `end` (0: no record), up to `content` and the NUL
// bytes after it.
archive_end judge_end(const record_rule::held_bytes& held, std::uint64_t end,
                      std::uint64_t content) {
    archive_end result{archive_end::kind::records, held.size, 0, 0, std::nullopt, end, 0};
    if (end > 0) {
        call_key key;
        std::memcpy(key.data(), held.at(end - key_offset_from_end), key.size());
        result.newest = key;
    }
    const std::uint64_t other = end < content ? held.not_nul(end, content) : 0;
    if (longest_text(held, end, content) < record_size) {
        result.keep = end;
        result.nul_bytes = held.size - end - other;
    } else if ((content - end) % record_size == 0 && !holds_a_stamp(held, end, content)) {
        result.keep = content;
        result.nul_bytes = held.size - content;
    } else {
        result.what = archive_end::kind::mistaken_text;
        result.keep = held.size;
        result.text_bytes = content - end;
    }
    return result;
}

} // namespace

archive_end read_archive_end(const fs::path& file) {
    const files::unique_file in = open_for_reading(file);
    if (!in) {
        return {};
    }
    const std::optional<std::uint64_t> size = platform::size_of(in.get());
    const std::optional<std::uint64_t> content = size ? content_end(in.get(), *size) : std::nullopt;
    if (!content) {
        return {};
    }
    std::vector<char> bytes;
    record_rule::held_bytes held;
    last_record_search found{};
    for (const std::uint64_t reach : {first_reach, search_reach}) {
        found = find_last_record(in.get(), *size, *content, reach, bytes, held);
        if (!found.read) {
            return {};
        }
        if (found.last || found.from == 0) {
            break;
        }
    }
    if (!found.last && found.from > 0) {
        // No record within reach: whatever the end is, it is not what a power cut leaves.
        archive_end result{archive_end::kind::mistaken_text,
                           *size,
                           *size,
                           0,
                           std::nullopt,
                           std::nullopt,
                           *content - found.from};
        return result;
    }
    if (const record_rule::record_end layout = record_rule::record_end_of(held);
        layout != record_rule::record_end::none) {
        archive_end result{
            archive_end::kind::line_ended, *size, *size, 0, std::nullopt, std::nullopt, 0};
        result.layout = layout;
        return result;
    }
    return judge_end(held, found.last ? *found.last + record_size : 0, *content);
}

bool appended_records_are_read(const fs::path& file, std::uint64_t keep) {
    // Records of the append stand in every slot whose records or context an append can change.
    constexpr std::uint64_t context = 2 * record_rule::place_context;
    constexpr std::uint64_t probes = 8;
    const std::uint64_t from = keep > context ? keep - context : 0;
    const auto kept = static_cast<std::size_t>(keep - from);
    std::vector<char> bytes(kept + probes * record_size, ' ');
    const files::unique_file in = open_for_reading(file);
    if (!in || platform::read_at(in.get(), from, bytes.data(), kept) != kept) {
        return false;
    }
    // Any record: a stamp, minutes that end as a call's, no other stamp.
    static constexpr std::string_view probe_stamp = "00/01/0100:00:00";
    static constexpr std::string_view probe_minutes = "01.0";
    for (std::uint64_t i = 0; i < probes; ++i) {
        char* record = bytes.data() + kept + i * record_size;
        std::memcpy(record + record_layout::key.offset, probe_stamp.data(), probe_stamp.size());
        std::memcpy(record + record_size - probe_minutes.size(), probe_minutes.data(),
                    probe_minutes.size());
    }
    const record_rule::held_bytes before{std::span<const char>(bytes.data(), kept), from, keep};
    const record_rule::held_bytes after{bytes, from, keep + probes * record_size};
    const std::uint64_t first =
        from == 0 ? 0 : (from + record_rule::place_context) / record_size + 1;
    const std::uint64_t keep_slot = (keep + record_rule::reach) / record_size;
    const std::uint64_t end = keep_slot + probes - 2;
    std::vector<std::uint64_t> expected =
        first < std::min(end, record_rule::slot_count(keep))
            ? record_rule::records_read(before, first, std::min(end, record_rule::slot_count(keep)))
            : std::vector<std::uint64_t>{};
    for (std::uint64_t at = keep; (at + record_rule::reach) / record_size < end;
         at += record_size) {
        expected.push_back(at);
    }
    return first >= end || record_rule::records_read(after, first, end) == expected;
}

record_appender::record_appender(fs::path file)
    : path_(std::move(file)), batch_(batch_records * record_size) {}

append_status record_appender::open(std::FILE* notices) {
    std::error_code ec;
    created_ = !fs::exists(fs::symlink_status(path_, ec));
    const std::string waiting = "netcollect: waiting for another run to finish with \"" +
                                path_.filename().string() + "\"\n";
    // Another program that holds the archive open without sharing it (a backup tool) is waited
    // for as another run's lock is.
    platform::system_error reason;
    file_.reset(vantorel::open_or_say_waiting(path_, "ab", notices, waiting, vantorel::in_use_bound,
                                              reason));
    if (!file_) {
        return append_status::open_failed;
    }
    if (std::setvbuf(file_.get(), nullptr, _IONBF, 0) != 0) {
        return append_status::open_failed;
    }
    switch (vantorel::lock_or_say_waiting(file_.get(), platform::lock_mode::exclusive, notices,
                                          waiting)) {
    case platform::lock_status::held:
    case platform::lock_status::unsupported:
        return append_status::ok;
    case platform::lock_status::failed:
        break;
    }
    return append_status::open_failed;
}

append_status record_appender::write_batch() {
    const std::size_t bytes = used_;
    used_ = 0;
    if (bytes == 0) {
        return append_status::ok;
    }
    std::error_code ec;
    const std::uintmax_t before = fs::file_size(path_, ec);
    const bool can_cut = !ec;
    written_ = true;
    if (platform::write_unbuffered(file_.get(), batch_.data(), bytes) == bytes) {
        return append_status::ok;
    }
    if (can_cut) {
        const std::uintmax_t after = fs::file_size(path_, ec);
        if (!ec && after > before) {
            const std::uintmax_t whole = (after - before) / record_size * record_size;
            platform::resize_file(path_, before + whole);
        }
    }
    return append_status::write_failed;
}

append_status record_appender::close() {
    append_status status = write_batch();
    if (file_ && written_) {
        // Before the lock goes: the next run must find on disk what this one appended.
        const fs::path directory = path_.has_parent_path() ? path_.parent_path() : ".";
        if (!platform::flush_to_disk(file_.get()) ||
            (created_ && !platform::flush_directory(directory))) {
            status = append_status::write_failed;
        }
    }
    if (file_ && !files::close(file_) && status == append_status::ok) {
        status = append_status::write_failed;
    }
    return status;
}

} // namespace netcollect
