// Holes that a power cut left inside netlog.vtb, filled from the daily logs.
//
// The blocks of an append can reach the disk out of order: a later block of records on the disk,
// an earlier one still NUL bytes. The file then ends in a whole record, whose key is the newest,
// and the calls of the hole would not be appended again. Before records are appended, the part of
// the file that the daily logs still cover is looked over, from the end back to the first record
// older than the daily logs' oldest call (never more than twice the daily logs' calls' worth of
// records): a stretch between two records without NUL bytes (the later one not older than the
// daily logs' oldest call), holding NUL bytes, is a hole. It is filled in place with the calls of
// the daily logs whose keys lie between the records around it, when their records fill it exactly
// and agree with every byte of it that is no NUL byte; else it is left as it is and named, with its
// mend.
#pragma once

#include "cumulative_log.h"

#include <cstdio>
#include <filesystem>

namespace netcollect {

enum class fill_status {
    ok,           // nothing to fill, or filled and flushed to stable storage
    write_failed, // the file could not be opened for writing, written or flushed
};

// Fills the holes of `cumulative_log`, whose end is `end`, from the daily logs of `directory`, each
// said in one line on `notices`, as is each hole that is left.
fill_status fill_holes(const std::filesystem::path& directory,
                       const std::filesystem::path& cumulative_log, const archive_end& end,
                       std::FILE* notices);

} // namespace netcollect
