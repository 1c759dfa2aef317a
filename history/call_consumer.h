// What a run does with the calls it reads, behind one interface, one consumer for each
// alternative of output_form (output_table.h) that reads calls: the summary consumer
// totals them per group and writes the summary at the end; the line consumer writes every
// selected call as it comes (the list, CSV, JSON Lines, net.log lines), its heading with the
// first segment's lines; the health consumer gathers them per node and writes the judgement at
// the end. (--verify reads no calls: it checks the archive's records in verify_run.)
//
// The run hands the consumer to the threaded scan of the archive, under its threads' contract
// (archive_scan.h): the records of each worker's segment go to add_records, the end of each
// segment to end_segment (its first turn: quick) and then to write_segment (its second: what is
// written out). Several archives are scanned into one consumer one after another, as one archive;
// once the last scan is over finish writes what remains and tells how it went.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/archive_scan.h"
#include "diagnostics.h"
#include "platform.h"
#include "summary/summary.h"
#include "whole_file.h"

namespace nethist {

// A named file that an output could not write, and why.
struct output_failure {
    file_trouble what = file_trouble::not_written;
    std::string file;
    platform::system_error reason;
};

// The failure of a named output written whole to `file`; nothing when it was written.
inline std::optional<output_failure> failure_of(const files::write_outcome& written,
                                                const std::string& file) {
    if (written.result == files::write_result::written) {
        return std::nullopt;
    }
    return output_failure{written.result == files::write_result::not_created
                              ? file_trouble::not_created
                              : file_trouble::not_written,
                          file, written.reason};
}

// A named output file that took the place of the old one without its owner or group.
struct output_not_kept {
    std::string file;
    platform::ownership_lost lost;
};

// What a named output written whole to `file` could not keep of the old file's owner and group;
// nothing when it kept them.
inline std::optional<output_not_kept> not_kept_of(const files::write_outcome& written,
                                                  const std::string& file) {
    if (!written.lost.owner && !written.lost.group) {
        return std::nullopt;
    }
    return output_not_kept{file, written.lost};
}

struct consumer_result {
    bool read = true;                     // false: the calls could not all be read
    std::optional<output_failure> failed; // a named output file not written
    std::optional<output_not_kept> not_kept;
    record_tally found; // records with no real date or time, or wrong amounts
    std::uint64_t net_log_lines = 0;
    int status = 0; // the exit status of a run that went well: 0, or a check's status
};

class call_consumer {
  public:
    virtual ~call_consumer() = default;
    call_consumer() = default;
    call_consumer(const call_consumer&) = delete;
    call_consumer& operator=(const call_consumer&) = delete;

    // The records of one segment: how many a worker gathers before its part joins the output.
    virtual std::size_t segment_records() const = 0;
    // A block of whole records of `worker`'s current segment.
    virtual void add_records(unsigned worker, std::span<const char> records) = 0;
    // `worker`'s segment is read, and every segment before it is done. Gives how many workers
    // should go on reading (every_worker for all of them).
    virtual unsigned end_segment(unsigned worker) = 0;
    // Then, once every segment before it is written, and while later segments end: what the
    // worker gathered for its segment written out, in file order.
    virtual void write_segment(unsigned /*worker*/) {}
    // What the records of the segments ended so far held beside the calls: once a scan is over,
    // of every record it read.
    virtual record_tally found() const = 0;
    // After the scans of every archive read: what they gave, joined.
    virtual consumer_result finish(const scan_result& scanned) = 0;
};

} // namespace nethist
