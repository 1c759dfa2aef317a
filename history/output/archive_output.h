// The records of an archive written anew (--vtb): the selected records of one file or several,
// found where they stand as runs (output/record_runs.h), written in the order netcollect keeps,
// each once.
//
// The order is that of the records' keys, as netcollect compares them (record_key); records of
// the same second stay in the order read. A record whose 60 bytes are those of an earlier one of
// the same second (a run appended twice, a call in both a backup and the archive) is written
// once.
//
// Memory: the runs are merged, each read again through a buffer of its own (64 KiB at most, 2 MiB
// for all of them), so that an archive as netcollect writes it, or a few of them, costs the same
// few MiB whatever their size; where the runs are more than archive_runs merges, the records are
// sorted a chunk at a time (1.9 MiB) into a temporary file, and its chunks merged. The records of
// one second are held while that second is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "output/record_runs.h"

namespace nethist {

struct archive_written {
    bool ok = true;                     // false: a write to the stream failed, or a read (`unread`)
    std::uint64_t records = 0;          // written
    std::uint64_t doubles = 0;          // left out as the same bytes as a record before them
    std::optional<read_trouble> unread; // a file whose records could not be read again
};

// Writes the records of `runs` to `out` in key order, each once.
archive_written write_archive_records(archive_runs& runs, std::FILE* out);

} // namespace nethist
