// The check of a whole archive (nethist --verify): every record looked at, finding every kind of
// damage an archive picks up over the years, with how many of each and where.
//
// - shifted records: where a byte lost or added shifted the records after it (each read where it
//   now stands, the damaged record left out), by how much, and how many were read again;
// - zero runs: NUL bytes, as a power cut leaves blocks that were never written;
// - damaged stamps: records in their places whose stamp has no record's shape;
// - a torn tail: fewer than 60 bytes after the last record, part of one record (an append cut
//   short);
// - calls with no real date (a 30 February, a 31 April);
// - calls whose fields do not read: a kilobyte field with no number, a direction neither "To"
//   nor "Fr";
// - calls with an amount that cannot be right: negative, not finite, or more than the field's
//   seven characters can write;
// - runs of records identical to a run earlier in the file, as two collectors that ran at once
//   append the same calls twice;
// - calls older than the call before them (out of time order), with the largest step back;
// - gaps: days inside the archive's span with no call, in runs longer than a given number of
//   days.
//
// Places are the 1-based record number (of the sixty bytes nearest to it in their places) and the
// byte offset where the record begins. Of each kind the first few are kept, and all are counted.
// The archive is only read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/record_places.h"
#include "platform.h"
#include "verify/verify_findings.h"

namespace nethist {

struct verify_settings {
    int gap_days = 3; // gaps of more days than this are findings
    // A doubled run is found when its copy begins within this many records (slots) of the run it
    // repeats; a power of two.
    std::uint64_t window = 65536;
    // The slots of a segment that one thread checks at a time (its window is read again before
    // it).
    std::uint64_t segment_slots = std::uint64_t{1} << 18;
};

struct verify_report {
    std::uint64_t bytes = 0;
    std::uint64_t records = 0;    // records read
    std::uint64_t calls = 0;      // records that are calls with a real date and time
    std::optional<int> first_day; // of the calls with a real date
    std::optional<int> last_day;
    int gap_days = 3;

    record_places places; // shifts, zero runs, damaged stamps, the torn tail
    listed_findings<field_finding> bad_stamps;
    listed_findings<field_finding> unreadable_fields;
    listed_findings<field_finding> wrong_amounts;
    std::uint64_t doubled_records = 0;
    listed_findings<doubled_run> doubled_runs;
    listed_findings<step_back> out_of_order;
    std::optional<step_back> largest_step_back;
    listed_findings<day_gap> gaps;

    // Why the file could not be read, as the system said, when it could not.
    platform::system_error read_reason;

    // Nothing found of any kind.
    bool clean() const;
};

enum class verify_status {
    checked,
    read_failed, // a read error
    cut,         // the file ended before the size it had when it was opened
};

// Reads `file` (open in binary mode at its start, and locked) to its end, or to `size` bytes
// where the size is known, and checks every record: with a known size in segments by up to
// `threads` threads, through a pipe in one pass; the report is the same byte for byte. With a
// known size, a file that ends before it was cut while it was read: the report is not whole then.
verify_status verify_records(std::FILE* file, std::optional<std::uint64_t> size,
                             const verify_settings& settings, unsigned threads,
                             verify_report& report);

// Hands each record read in slots [from, to) of `file` (of `size` bytes, read by place) to
// `each` with the byte where it begins, in file order, as the check reads them; false after a
// read error or where the file proves shorter.
bool each_record_in(std::FILE* file, std::uint64_t size, std::uint64_t from, std::uint64_t to,
                    const std::function<void(const char* record, std::uint64_t offset)>& each);

} // namespace nethist
