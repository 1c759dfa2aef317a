// netlog.vtb, the cumulative log: whole 60-byte records, nothing before, between or after them.
//
// Of the file only the 16 bytes that begin 40 bytes before its end are ever read: in a file of
// whole records they are the call key of the last record. Records are appended in batches of
// whole records, each batch with one unbuffered write, so no stream buffer ever flushes half a
// record; a batch that is only partly written is cut back to its whole records.
#pragma once

#include "cumulative_record.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace netcollect {

// The key of the newest stored call; nothing when the file is missing, cannot be read or holds
// fewer than 40 bytes.
std::optional<call_key> read_newest_key(const std::filesystem::path& file);

enum class append_status {
    ok,
    open_failed,  // the file could not be opened for appending or created
    write_failed, // a write or the close failed; only whole records were left behind
};

class record_appender {
  public:
    static constexpr std::size_t batch_records = 1024;

    explicit record_appender(std::filesystem::path file);
    ~record_appender();
    record_appender(const record_appender&) = delete;
    record_appender& operator=(const record_appender&) = delete;

    // Opens the file for appending, creating it when it does not exist.
    append_status open();

    // The place of the next record in the batch, to be filled and then committed.
    std::span<char, record_size> next_record() {
        return std::span<char, record_size>(batch_.data() + used_, record_size);
    }

    // Adds the filled next record to the batch, writing the batch out when it is full.
    append_status commit_record() {
        used_ += record_size;
        return used_ == batch_.size() ? write_batch() : append_status::ok;
    }

    // Writes what is left of the batch and closes the file.
    append_status close();

  private:
    append_status write_batch();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::vector<char> batch_;
    std::size_t used_ = 0; // bytes of the batch filled
};

} // namespace netcollect
