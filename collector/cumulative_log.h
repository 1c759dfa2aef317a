// netlog.vtb, the cumulative log: whole 60-byte records, nothing before, between or after them.
//
// Of the file only its end is read: the last record by the rule of record_rule.h, whose call key
// is the newest stored, and what stands after it. Records are appended in batches of whole
// records, each batch with one unbuffered write, so no stream buffer ever flushes half a record;
// a batch that is only partly written is cut back to its whole records.
#pragma once

#include "cumulative_record.h"
#include "record_ends.h"
#include "unique_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace netcollect {

// What the end of netlog.vtb holds. The last record is found as nethist finds it, searching back
// from the end over stretches that are no record. After it may stand:
// - parts of records, runs of fewer than 60 bytes other than NUL, among NUL bytes: what a power
//   cut or a run cut short left of records being appended (the new length of the file on the disk
//   before its data, a block written before an earlier one, part of the last write). They are no
//   record and are cut off before records are appended, so that the calls they held are appended
//   again from the daily logs. A record never ends in a NUL byte (a NUL byte of a daily-log line is
//   stored as a space), so NUL bytes after the last record are always such a hole;
// - stretches of sixty bytes in step with the records, no record by the rule and with no stamp
//   anywhere in them (a record whose stamp was overwritten): they stay, and NUL bytes after them
//   are cut;
// - anything else (text appended by mistake): the file is left as it is and nothing appended,
//   unless the daily logs show it to be the torn start of this run's appends (torn_end.h).
// Records each followed by a line end (a tool wrote them as lines) are no archive to append to:
// the file is left as it is.
struct archive_end {
    enum class kind {
        records,       // the end is records, with what may be cut off after them
        mistaken_text, // more than a torn record after the last record, out of step with it
        line_ended,    // each record followed by a line end that a tool wrote (record_ends.h)
        append_unread, // damage just before `keep` would hide a record appended there
        unreadable,    // missing, or it cannot be read
    };
    kind what = kind::unreadable;
    std::uint64_t size = 0;         // of the file as it is
    std::uint64_t keep = 0;         // bytes to keep when records are appended; the rest is cut
    std::uint64_t nul_bytes = 0;    // of those cut, the NUL bytes
    std::optional<call_key> newest; // the call key of the last record; nothing without one
    // Where the records stop, for mistaken_text: the end of the last record (nothing when none
    // was found within search_reach bytes of the end), and the bytes after it up to the NUL
    // bytes at the end of the file.
    std::optional<std::uint64_t> records_end;
    std::uint64_t text_bytes = 0;
    // What follows each record, as found in the bytes read of the end.
    record_rule::record_end layout = record_rule::record_end::none;
};

// How far back from the end of the file's last byte other than NUL the last record is looked for.
inline constexpr std::uint64_t search_reach = std::uint64_t{1} << 20;

archive_end read_archive_end(const std::filesystem::path& file);

// Whether records appended at `keep`, the end of what the file keeps, would each be read as a
// record by the rule, and the records read before them stay as they are read without them. They
// are not where a damaged record just before `keep` stands nearer to their slot than they do and
// an append would complete it (a byte lost or added, a stamp among a record's fields). False also
// when the bytes cannot be read.
bool appended_records_are_read(const std::filesystem::path& file, std::uint64_t keep);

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
