// Reads the whole records of netlog.vtb segment by segment, in several threads at once where it
// can.
//
// A segment is a fixed number of slots of sixty bytes (see record_places) counted from the start
// of the file, the same in every run: what a run totals per segment and then over the segments, in
// their order, comes out the same however many threads read the file.
//
// When the size of the file is known (a file rather than a pipe), each worker thread takes the
// next segment that no one has taken, reads it in blocks and hands every block to `work`; then it
// waits for the segments before its own and calls `segment_done`, one worker at a time and in the
// order of the segments, so that what a worker gathered for its segment joins the run's result
// (or goes to the output) in file order. Worker 0 reads the first segment, and is done with it,
// before any other worker begins. Without a known size one thread reads the stream to its
// end, segment after segment, the same way.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>

#include "archive/archive_reader.h"
#include "archive/record_places.h"
#include "platform.h"

namespace nethist {

struct scan_plan {
    // Bytes to read: the size the file had when it was opened, so that nothing appended later is
    // read. Nothing: read the stream to its end, in one thread.
    std::optional<std::uintmax_t> size;
    std::size_t segment_records = 1;
    unsigned threads = 1; // at most; never more than there are segments
};

struct scan_result {
    bool read = true;           // false after a read error, or when the file was cut
    std::size_t torn_bytes = 0; // bytes after the last whole record
    // The file ended before the size it had when it was opened (cut short while it was read):
    // what was read is no whole archive, and `read` is false.
    bool cut = false;
    // Where the records stood, and what was left out between them.
    record_places places;
    std::uint64_t bytes = 0;       // the bytes read, the whole file
    platform::system_error reason; // why a read failed, as the system said
};

// `work(worker, records)`: a block of whole records of the worker's current segment, in the order
// of the file. `segment_done(worker, bytes_done)`: the worker's segment is read, and every segment
// before it is done; `bytes_done` is where the segment ends in the file. It gives how many
// workers go on: those numbered at or above it take no further segment (a run that finds in its
// first segments that so many workers would cost too much memory says fewer), every_worker for
// all of them. Worker 0 always goes on. Workers are numbered from 0 to plan.threads - 1.
using block_work = std::function<void(unsigned worker, std::span<const char> records)>;
using segment_end = std::function<unsigned(unsigned worker, std::uintmax_t bytes_done)>;
inline constexpr unsigned every_worker = UINT_MAX;

// Reads `file` (open in binary mode, at its start) as `plan` says: through `stream`, a reader of
// the file, when the size is not known. After a read error, or where the file proves shorter than
// plan.size, no more blocks are handed out and no more segments done, the one that found it
// neither.
scan_result scan_archive(std::FILE* file, archive_reader& stream, const scan_plan& plan,
                         const block_work& work, const segment_end& segment_done);

// The same, with the byte of the file where the records handed to `work` begin.
using placed_work =
    std::function<void(unsigned worker, std::span<const char> records, std::uint64_t offset)>;
scan_result scan_placed(std::FILE* file, archive_reader& stream, const scan_plan& plan,
                        const placed_work& work, const segment_end& segment_done);

// The number of processors there are; 1 where it cannot be told.
unsigned processor_count();

} // namespace nethist
