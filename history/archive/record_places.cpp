// Finds where the records of a stretch of netlog.vtb stand, and tallies what lies between them.
//
// Implementation details: a stretch whose slots, and the slot on each side, all hold a record in
// its place (an undamaged archive) is handed out whole after one look at each stamp, as a plain
// reading does. Elsewhere each slot's record is looked for among the 60 places around it, and
// the rule on damaged records looks at the records of the two slots on each side.
#include "archive/record_places.h"

#include <algorithm>
#include <array>

#include "archive/call_record.h"
#include "record_layout.h"
#include "record_rule.h"

namespace nethist {

namespace {

constexpr std::uint64_t record_size = record_layout::record_size;

// The bytes of the file held, with what the tally asks of them besides the rule's questions.
struct held_bytes : record_rule::held_bytes {
    bool shaped(std::uint64_t place) const {
        return is_record_at(place);
    }
    // The bytes other than NUL counted from `from` to `to` whichever comes first, less than 0
    // when `to` does.
    std::int64_t not_nul_towards(std::uint64_t from, std::uint64_t to) const {
        return from <= to ? static_cast<std::int64_t>(not_nul(from, to))
                          : -static_cast<std::int64_t>(not_nul(to, from));
    }
    // The NUL bytes at the end of [from, to).
    std::uint64_t nul_suffix(std::uint64_t from, std::uint64_t to) const {
        std::uint64_t nul = 0;
        while (to > from + nul && *at(to - nul - 1) == '\0') {
            ++nul;
        }
        return nul;
    }
};

using record_rule::records_read;

bool all_in_place(const held_bytes& held, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t slot = from; slot < to; ++slot) {
        if (!held.shaped(slot * record_size)) {
            return false;
        }
    }
    return true;
}

} // namespace

void place_tally::count_read(std::uint64_t records) {
    records_ += records;
    if (!shifted_) {
        lead_records_ += records;
    } else if (found_.shifts.count <= listed_findings<record_shift>::listed) {
        found_.shifts.first.back().records += records;
    }
}

void place_tally::left_out(std::int64_t before, std::uint64_t after, std::uint64_t not_nul) {
    const auto begin = static_cast<std::uint64_t>(before + 60);
    const std::uint64_t bytes = after - begin;
    found_.left_out_records += (bytes + record_size - 1) / record_size;
    const auto phase = static_cast<std::int64_t>(bytes % record_size);
    if (not_nul == 0) {
        found_.zero_runs.add({begin, bytes});
        found_.zero_bytes += bytes;
    } else if (phase != 0) {
        found_.shifts.add({begin, bytes, phase <= 30 ? phase : phase - 60, 0});
        found_.shift_bytes += bytes;
        shifted_ = true;
    } else {
        found_.shapeless_runs.add({begin, bytes});
        found_.shapeless_records += bytes / record_size;
    }
}

place_tally place_tally::find(std::span<const char> bytes, std::uint64_t offset,
                              std::uint64_t first, std::uint64_t end, std::uint64_t size,
                              const record_work& work) {
    const held_bytes held{{bytes, offset, size}};
    place_tally t;
    t.begin_ = first * record_size;
    t.end_ = end >= slot_count(size) ? size : end * record_size;
    if (first >= end) {
        t.begin_ = std::min(t.begin_, t.end_);
        t.nul_suffix_ = t.end_ > t.begin_ ? held.nul_suffix(t.begin_, t.end_) : 0;
        t.not_nul_ = t.end_ > t.begin_ ? held.not_nul(t.begin_, t.end_) : 0;
        return t;
    }
    std::vector<std::uint64_t> read;
    if (all_in_place(held, first > 0 ? first - 1 : 0, std::min(end + 1, slot_count(size)))) {
        work(bytes.subspan(t.begin_ - offset, (end - first) * record_size), t.begin_);
        t.count_read(end - first);
        read = {first * record_size, (end - 1) * record_size};
    } else {
        read = records_read(held, first, end);
        std::size_t run = 0; // where the run of records standing one after another begins
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (i + 1 == read.size() || read[i + 1] != read[i] + record_size) {
                work(bytes.subspan(read[run] - offset, (i + 1 - run) * record_size), read[run]);
                t.count_read(i + 1 - run);
                if (i + 1 < read.size()) {
                    t.left_out(static_cast<std::int64_t>(read[i]), read[i + 1],
                               held.not_nul(read[i] + record_size, read[i + 1]));
                }
                run = i + 1;
            }
        }
    }
    if (read.empty()) {
        t.not_nul_ = held.not_nul(t.begin_, t.end_);
        t.nul_suffix_ = held.nul_suffix(t.begin_, t.end_);
        return t;
    }
    t.first_read_ = read.front();
    t.last_read_ = read.back();
    t.lead_not_nul_ = held.not_nul_towards(t.begin_, read.front());
    t.trail_not_nul_ = held.not_nul_towards(read.back() + record_size, t.end_);
    t.nul_suffix_ = held.nul_suffix(std::max(t.begin_, read.back() + record_size), t.end_);
    return t;
}

void place_tally::join(const place_tally& next) {
    if (!next.first_read_) {
        const std::uint64_t length = next.end_ - next.begin_;
        if (first_read_) {
            trail_not_nul_ += static_cast<std::int64_t>(next.not_nul_);
        } else {
            not_nul_ += next.not_nul_;
        }
        nul_suffix_ = next.nul_suffix_ == length ? nul_suffix_ + length : next.nul_suffix_;
        end_ = next.end_;
        return;
    }
    if (!first_read_) {
        // Nothing read here: the next stretch's leading bytes begin here.
        const std::uint64_t begin = begin_;
        const std::uint64_t not_nul = not_nul_;
        *this = next;
        begin_ = begin;
        lead_not_nul_ += static_cast<std::int64_t>(not_nul);
        return;
    }
    if (*next.first_read_ > last_read_ + record_size) {
        left_out(static_cast<std::int64_t>(last_read_), *next.first_read_,
                 static_cast<std::uint64_t>(trail_not_nul_ + next.lead_not_nul_));
    }
    count_read(next.lead_records_);
    records_ += next.records_ - next.lead_records_;
    found_.shifts.append(next.found_.shifts);
    found_.shift_bytes += next.found_.shift_bytes;
    found_.zero_runs.append(next.found_.zero_runs);
    found_.zero_bytes += next.found_.zero_bytes;
    found_.shapeless_runs.append(next.found_.shapeless_runs);
    found_.shapeless_records += next.found_.shapeless_records;
    found_.left_out_records += next.found_.left_out_records;
    shifted_ = shifted_ || next.shifted_;
    last_read_ = next.last_read_;
    trail_not_nul_ = next.trail_not_nul_;
    nul_suffix_ = next.nul_suffix_;
    end_ = next.end_;
}

record_places place_tally::whole_file() const {
    place_tally all;
    std::uint64_t tail_from = 0; // the bytes after the last record
    if (first_read_) {
        if (*first_read_ > 0) {
            all.left_out(-60, *first_read_, static_cast<std::uint64_t>(lead_not_nul_));
        }
        all.count_read(lead_records_);
        all.records_ += records_ - lead_records_;
        all.found_.shifts.append(found_.shifts);
        all.found_.shift_bytes += found_.shift_bytes;
        all.found_.zero_runs.append(found_.zero_runs);
        all.found_.zero_bytes += found_.zero_bytes;
        all.found_.shapeless_runs.append(found_.shapeless_runs);
        all.found_.shapeless_records += found_.shapeless_records;
        all.found_.left_out_records += found_.left_out_records;
        tail_from = last_read_ + record_size;
    }
    record_places out = all.found_;
    out.records = all.records_;
    const std::uint64_t tail = end_ - tail_from;
    const std::uint64_t nul = std::min(nul_suffix_, tail);
    const std::uint64_t rest = tail - nul;
    const std::uint64_t shapeless = rest / record_size * record_size;
    if (shapeless > 0) {
        out.shapeless_runs.add({tail_from, shapeless});
        out.shapeless_records += shapeless / record_size;
        out.left_out_records += shapeless / record_size;
    }
    if (rest > shapeless) {
        out.torn_bytes = rest - shapeless;
        out.torn_offset = tail_from + shapeless;
        ++out.left_out_records;
    }
    if (nul > 0) {
        out.zero_runs.add({end_ - nul, nul});
        out.zero_bytes += nul;
        out.left_out_records += (nul + record_size - 1) / record_size;
    }
    return out;
}

} // namespace nethist
