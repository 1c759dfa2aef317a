// netlog.vtb, the cumulative log: whole 60-byte records, nothing before, between or after them.
//
// Of the file only the 16 bytes that begin 40 bytes before its end are read: in a file of whole
// records they are the call key of the last record (and, after an interrupted append, the 16 key
// bytes of the last whole record, see cut_torn_record). Records are appended in batches of
// whole records, each batch with one unbuffered write, so no stream buffer ever flushes half a
// record; a batch that is only partly written is cut back to its whole records.
#pragma once

#include "cumulative_record.h"
#include "unique_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace netcollect {

// The call key of the last record, taken as the newest stored call: the 16 bytes that begin 40
// bytes before the end of the file. Nothing when the file is missing, cannot be read or holds
// fewer than 40 bytes.
std::optional<call_key> read_last_record_key(const std::filesystem::path& file);

// A power cut while records were being appended can leave the appended range as NUL bytes: the
// file's new length reached the disk and its data did not. A record ends in its minutes, digits
// about a decimal point, so NUL bytes at the end of the file are such a hole and no part of a
// record: before a run reads the newest stored key, every NUL byte at the end of the file is cut
// off (a file of NUL bytes only becomes empty), and then cut_torn_record takes off what is left of
// a record that the hole began in. Otherwise the key would be read from the NUL bytes, older than
// every call, and the daily logs' calls appended a second time.
struct zero_tail {
    std::uintmax_t cut = 0; // NUL bytes cut off the end
    bool failed = false;    // they were found but could not be cut off
};
zero_tail cut_zero_tail(const std::filesystem::path& file);

// An append that was interrupted inside the write (the process killed, the machine stopped) can
// leave part of a record at the end: the operating system may stop a large write between two
// memory pages, and pages do not end where records end. Before a run reads or appends anything
// that part is cut off again, so that the newest-key lookup finds the last whole record. Only a
// file that plainly is whole records and a part of one more is cut: at least one record long, no
// call key ("yy/mm/ddhh:mm:ss") where the key of a last whole record would stand, and a call key
// where the key of the last whole record stands when the file is counted in records from its
// start. Where a byte lost or added inside the file has moved the records after it (so that new
// records were appended where the moved ones end), the last whole record is the last one whose
// key stands within a record's length of the end, and the file is cut where it ends. Any other
// file is left as it is, among them one that begins with something other than a record and goes
// on with whole records.
enum class repair_status {
    unchanged,
    cut,
    failed, // a torn record was found but could not be cut off
};
repair_status cut_torn_record(const std::filesystem::path& file);

enum class append_status {
    ok,
    open_failed,  // the file could not be opened for appending, created or locked
    write_failed, // a write, the flush to disk or the close failed; only whole records were left
};

// The appender holds the whole file for the run: open() takes an exclusive lock on it, which a
// second run's open() waits for, and close() releases it once everything appended is on stable
// storage. The lock is the platform's whole-file lock: it creates no file of its own, changes no
// byte of the file and stops no reader; where the file system cannot lock, the run goes on
// without it.

class record_appender {
  public:
    static constexpr std::size_t batch_records = 1024;

    explicit record_appender(std::filesystem::path file);
    record_appender(const record_appender&) = delete;
    record_appender& operator=(const record_appender&) = delete;

    // Opens the file for appending, creating it when it does not exist, and locks it, waiting
    // for as long as another run holds it; after about a second of waiting one line on
    // `notices` says so.
    append_status open(std::FILE* notices);

    // The place of the next record in the batch, to be filled and then committed.
    std::span<char, record_size> next_record() {
        return std::span<char, record_size>(batch_.data() + used_, record_size);
    }

    // Adds the filled next record to the batch, writing the batch out when it is full.
    append_status commit_record() {
        used_ += record_size;
        return used_ == batch_.size() ? write_batch() : append_status::ok;
    }

    // Writes out the records of the batch so far, so that the file ends with them.
    append_status write_batch();

    // Writes what is left of the batch; when anything was written, flushes the file to stable
    // storage and, where open() created it, its directory entry too; then closes the file,
    // which releases the lock.
    append_status close();

  private:
    std::filesystem::path path_;
    files::unique_file file_;
    std::vector<char> batch_;
    std::size_t used_ = 0; // bytes of the batch filled
    bool created_ = false; // open() created the file
    bool written_ = false; // a batch was written (in whole or in part)
};

} // namespace netcollect
