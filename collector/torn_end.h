// An end of netlog.vtb that holds no record but more than a torn record: pieces of the records a
// run was appending, torn where the disk took some of their blocks and not others (the tail of one
// record and the head of the next, NUL bytes between). Text appended by mistake looks the same to
// the rule of records, so the pieces are told by the daily logs: they are a torn append when each
// of their bytes other than NUL is the byte that this run appends at its place.
#pragma once

#include "cumulative_log.h"

#include <filesystem>

namespace netcollect {

// `end` as read, or, where it is text after the last record whose bytes are those of the records
// that this run appends from the daily logs of `directory` after that record, an end of records
// whose torn append is cut off before the calls are appended again.
archive_end with_torn_append(const std::filesystem::path& directory,
                             const std::filesystem::path& cumulative_log, archive_end end);

} // namespace netcollect
