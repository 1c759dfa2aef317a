// What the check of an archive finds, kind by kind, and where: the findings that the check of the
// records (archive_verify) and the finder of doubled runs (doubled_runs) keep, each kind's list a
// listed_findings (record_places.h), which the report of --verify writes.
#pragma once

#include <cstdint>
#include <string>

namespace nethist {

// Where a record is: its number in the file from 1, and the byte where it begins.
struct record_place {
    std::uint64_t record = 0;
    std::uint64_t offset = 0;
    bool operator==(const record_place&) const = default;
};

// The place of the record (or the bytes) beginning at byte `offset`.
inline record_place place_at(std::uint64_t offset) {
    return {(offset + 30) / 60 + 1, offset};
}

// A run of records identical to a run earlier in the file, and the record its earlier copy
// begins with.
struct doubled_run {
    record_place at;
    std::uint64_t records = 0;
    std::uint64_t copy_of = 0; // record number
};

// A record and the bytes of the field found wrong in it (the whole stamp for a stamp).
enum class record_field { stamp, direction, k_sent, k_received, cps, minutes };
struct field_finding {
    record_place at;
    record_field field = record_field::stamp;
    std::string text; // the field's bytes as stored
};

// A call older than the one before it, by `seconds_back`.
struct step_back {
    record_place at;
    std::int64_t seconds_back = 0;
};

// Days with no call, first and last inclusive, as day numbers.
struct day_gap {
    int first_day = 0;
    int last_day = 0;
};

} // namespace nethist
