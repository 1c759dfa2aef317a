// Reads the whole records of netlog.vtb segment by segment, in several threads at once where it
// can.
//
// A segment is a fixed number of slots of sixty bytes (see record_places) counted from the start
// of the file, the same in every run: what a run totals per segment and then over the segments, in
// their order, comes out the same however many threads read the file.
//
// The threads' contract, which every user of the scan (the consumers of the calls, the check of
// the archive, the tables they share) keeps and no other header restates:
//
// - Who runs when. When the size of the file is known (a file rather than a pipe), worker 0 reads
//   the first segment, and ends it, before any other worker begins: until then it is alone, and
//   what it learns there (the nodes of a summary, nearly all of them) the others find and need
//   not keep. Then each worker thread takes the next segment that no one has taken and reads it
//   in blocks, handing every block to `work`, side by side with the others. Without a known size
//   one thread reads the stream to its end, segment after segment, the same way.
// - The two turns of a segment's end, one segment at a time and in the order of the segments
//   each. First `segment_done`, once the segments before it are done: it joins what the worker
//   gathered to the run's result, and it is the one place where a worker's part meets the
//   others'; it must be quick, since the next workers wait for it to end their segments. Then
//   `after_done`, once the segments before it are through theirs, while the next segments' ends
//   go on: what is slow and in file order (the lines written out, a stretch of the file read
//   again, the progress line). A worker begins its next segment once both are over.
// - Locks. Neither turn runs under a lock: the turn lock guards the two turn counters only, and
//   the order of the turns is what makes each the only one of its kind at a time (what one turn
//   wrote, the next sees). What workers share outside the turns (the summary's table of nodes,
//   the node sets of its time groups) has locks of its own, held for one block of records at
//   most; nothing is written to a file or read from one under them.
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
// `after_done(worker, bytes_done)`, where given: the second turn of a segment whose segment_done
// ran, as the contract above has it.
using block_work = std::function<void(unsigned worker, std::span<const char> records)>;
using segment_end = std::function<unsigned(unsigned worker, std::uintmax_t bytes_done)>;
using segment_after = std::function<void(unsigned worker, std::uintmax_t bytes_done)>;
inline constexpr unsigned every_worker = UINT_MAX;

// Reads `file` (open in binary mode, at its start) as `plan` says: through `stream`, a reader of
// the file, when the size is not known. After a read error, or where the file proves shorter than
// plan.size, no more blocks are handed out and no more segments done, the one that found it
// neither.
scan_result scan_archive(std::FILE* file, archive_reader& stream, const scan_plan& plan,
                         const block_work& work, const segment_end& segment_done,
                         const segment_after& after_done = {});

// The same, with the byte of the file where the records handed to `work` begin.
using placed_work =
    std::function<void(unsigned worker, std::span<const char> records, std::uint64_t offset)>;
scan_result scan_placed(std::FILE* file, archive_reader& stream, const scan_plan& plan,
                        const placed_work& work, const segment_end& segment_done,
                        const segment_after& after_done = {});

// The number of processors there are; 1 where it cannot be told.
unsigned processor_count();

} // namespace nethist
