// Reads netlog.vtb in blocks of whole 60-byte records.
//
// Bytes after the last whole record (a torn append) are never handed out; their number is kept
// for a warning. With a size limit (the size the file had when it was opened) nothing appended
// after that is read, so a run sees one consistent file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "platform.h"

namespace nethist {

class archive_reader {
  public:
    static constexpr std::size_t block_records = 2048;

    // `file` is open for reading in binary mode, at its start.
    archive_reader(std::FILE* file, std::optional<std::uintmax_t> size_limit);

    // The next block of whole records (a multiple of 60 bytes); empty at the end or after a read
    // error.
    std::span<const char> next_block();

    // A read error, or the file ended before the size limit (it was cut while it was read).
    bool failed() const {
        return failed_;
    }
    // The file ended before the size limit.
    bool cut() const {
        return cut_;
    }
    // Why the read failed, as the system said.
    const platform::system_error& reason() const {
        return reason_;
    }
    // Bytes after the last whole record, once the end is reached.
    std::size_t torn_bytes() const {
        return torn_;
    }
    // Those bytes themselves, right after the last block handed out, until the reader goes.
    std::span<const char> torn_tail() const {
        return {buffer_.data() + tail_at_, torn_};
    }

  private:
    // Reads into the buffer after the carried bytes, up to the size limit; the bytes read.
    std::size_t read_more();
    // The whole records of the `held` bytes at the front of the buffer, the rest carried.
    std::span<const char> whole_records(std::size_t held);

    std::FILE* file_;
    std::optional<std::uintmax_t> limit_;
    std::vector<char> buffer_;
    std::size_t carried_ = 0;    // bytes of a record begun in the previous block
    std::size_t handed_out_ = 0; // bytes of the last block, in front of the carried ones
    std::uintmax_t read_ = 0;
    std::size_t torn_ = 0;
    std::size_t tail_at_ = 0; // where the torn bytes are held
    bool ended_ = false;
    bool failed_ = false;
    bool cut_ = false;
    platform::system_error reason_;
};

} // namespace nethist
