// netlog.vtb: the newest stored key, the cut of a torn last record, and the appends.
//
// Implementation details: the append stream is unbuffered, so each batch reaches the file with a
// single write call of a whole number of records. Before a batch goes out the size of the file is
// taken; if the write fails or falls short (a full disk, a file size limit), the file is cut back
// to that size plus the whole records that did land. A file that cannot be cut back (a device such
// as /dev/full) is only reported.
#include "cumulative_log.h"

#include "lock_wait.h"
#include "platform.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace netcollect {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t zero_block_size = 65536;

// A call key as the collector writes it from a dated call line: "yy/mm/ddhh:mm:ss". Only the
// last whole record of a torn file has one where it is looked for; in a window that does not
// start at a record's key the slashes and colons of the date and time cannot both stand there.
bool looks_like_key(const call_key& key) {
    constexpr std::string_view shape = "99/99/9999:99:99";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = key[i] >= '0' && key[i] <= '9';
        if (shape[i] == '9' ? !digit : key[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Opened unbuffered, so that exactly the 16 key bytes are read and not a whole block around them.
files::unique_file open_for_key(const fs::path& file) {
    files::unique_file in = files::open(file, "rb");
    if (in) {
        std::setvbuf(in.get(), nullptr, _IONBF, 0);
    }
    return in;
}

// The key of a record that ends at byte `end` of the file; false when it cannot be read. Read at
// a 64-bit offset: a long has 32 bits on Windows and 32-bit systems, and archives pass 2 GiB.
bool read_key_at(std::FILE* in, std::uintmax_t end, call_key& key) {
    return platform::read_at(in, end - key_offset_from_end, key.data(), key.size()) == key.size();
}

// The last bytes of a file, enough to look for the key of every record that can end in them.
constexpr std::size_t tail_reach = record_size + key_offset_from_end;

// Where the last whole record ends in a file of `size` bytes that ends in part of one: counted in
// records from the file's start; or, where a byte lost or added before has moved the records, the
// last place within a record's length of the end where a record's key stands. Nothing when the
// file ends in a whole record (a key stands 40 bytes before its end) or no record is found.
std::optional<std::uintmax_t> end_of_last_whole_record(std::FILE* in, std::uintmax_t size) {
    const std::uintmax_t from = size > tail_reach ? size - tail_reach : 0;
    std::array<char, tail_reach> tail{};
    const auto length = static_cast<std::size_t>(size - from);
    if (platform::read_at(in, from, tail.data(), length) != length) {
        return std::nullopt;
    }
    const auto key_before = [&](std::uintmax_t end) {
        call_key key;
        std::memcpy(key.data(), tail.data() + (end - key_offset_from_end - from), key.size());
        return looks_like_key(key);
    };
    if (key_before(size)) {
        return std::nullopt;
    }
    const std::uintmax_t counted = size / record_size * record_size;
    if (counted != size && key_before(counted)) {
        return counted;
    }
    for (std::uintmax_t end = size - 1; end > size - record_size && end >= record_size; --end) {
        if (key_before(end)) {
            return end;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<call_key> read_last_record_key(const fs::path& file) {
    const files::unique_file in = open_for_key(file);
    if (!in) {
        return std::nullopt;
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    call_key key;
    if (ec || size < key_offset_from_end || !read_key_at(in.get(), size, key)) {
        return std::nullopt;
    }
    return key;
}

zero_tail cut_zero_tail(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return {};
    }
    const files::unique_file in = open_for_key(file);
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!in || ec) {
        return {};
    }
    // Read back from the end until a byte other than NUL: one byte for a file that does not end
    // in NUL, then blocks.
    std::vector<char> block(1);
    std::uintmax_t end = size; // the file up to here may end in NUL bytes
    while (end > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(block.size(), end));
        if (platform::read_at(in.get(), end - n, block.data(), n) != n) {
            return {};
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
    if (end == size) {
        return {};
    }
    return {size - end, !platform::resize_file(file, end)};
}

repair_status cut_torn_record(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return repair_status::unchanged;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size < record_size) {
        return repair_status::unchanged;
    }
    std::optional<std::uintmax_t> whole;
    {
        const files::unique_file in = open_for_key(file);
        whole = in ? end_of_last_whole_record(in.get(), size) : std::nullopt;
    }
    if (!whole) {
        return repair_status::unchanged;
    }
    return platform::resize_file(file, *whole) ? repair_status::cut : repair_status::failed;
}

record_appender::record_appender(fs::path file)
    : path_(std::move(file)), batch_(batch_records * record_size) {}

append_status record_appender::open(std::FILE* notices) {
    std::error_code ec;
    created_ = !fs::exists(fs::symlink_status(path_, ec));
    file_ = files::open(path_, "ab");
    if (!file_) {
        return append_status::open_failed;
    }
    if (std::setvbuf(file_.get(), nullptr, _IONBF, 0) != 0) {
        return append_status::open_failed;
    }
    const std::string waiting = "netcollect: waiting for another run to finish with \"" +
                                path_.filename().string() + "\"\n";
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
