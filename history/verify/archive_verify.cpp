// Implementation details: the pass reads the file in blocks of whole records and keeps, besides
// the few findings of each kind, two bounded things:
//
// - a bitmap of the days from 1980 to 2079 (the century window's years) that have a call, from
//   which the gaps are read at the end;
// - for doubled runs, the last `doubled_window` records (3.75 MiB) and a table (4 MiB) from a
//   hash of each to the newest of them with that hash. A record equal (all sixty bytes) to one in
//   the window begins a run at that distance back; the run goes on while each next record equals
//   the one the same distance back. The bytes themselves are compared, so a hash that two records
//   share finds nothing wrong. A doubled append is thus found when its copy begins within 65,536
//   records of the first, which a collector's appends of the same daily logs always are; copies
//   further apart are not looked for.
#include "verify/archive_verify.h"

#include <cstring>
#include <string_view>

#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "archive/call_record.h"
#include "calendar/calendar.h"
#include "record_layout.h"

namespace nethist {

namespace layout = record_layout;

namespace {

constexpr std::size_t record_size = layout::record_size;
constexpr std::uint64_t doubled_window = 65536;

std::string_view field_of(const char* record, layout::field f) {
    return {record + f.offset, f.width};
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a field begins with a decimal number: blanks, a sign, then a digit, or a point and a
// digit. A field without one reads as 0 and holds no amount at all.
bool begins_with_number(std::string_view field) {
    std::size_t at = field.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return false;
    }
    if (field[at] == '+' || field[at] == '-') {
        ++at;
    }
    if (at < field.size() && field[at] == '.') {
        ++at;
    }
    return at < field.size() && is_digit(field[at]);
}

// A hash of the sixty bytes of a record, from its words.
std::uint64_t hash_of(const char* record) {
    std::uint64_t hash = 0x9E3779B97F4A7C15u;
    for (std::size_t at = 0; at < record_size; at += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, record + at, 4);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9u;
        hash ^= hash >> 29;
    }
    return hash;
}

// The newest record held for each hash: an open-addressed table of four times the window, probed
// linearly, whose entries are removed exactly (the entries after a removed one shifted back), so
// that it never fills and never forgets a record still in the window.
class record_index {
  public:
    record_index() : slots_(4 * doubled_window, slot{0, empty}) {}

    std::optional<std::uint64_t> find(std::uint64_t hash) const {
        for (std::size_t at = home(hash); slots_[at].index != empty; at = next(at)) {
            if (slots_[at].hash == hash) {
                return slots_[at].index;
            }
        }
        return std::nullopt;
    }
    void set(std::uint64_t hash, std::uint64_t index) {
        std::size_t at = home(hash);
        while (slots_[at].index != empty && slots_[at].hash != hash) {
            at = next(at);
        }
        slots_[at] = {hash, index};
    }
    // Removes the entry of `hash` if it is still that of `index`.
    void remove(std::uint64_t hash, std::uint64_t index);

  private:
    static constexpr std::uint64_t empty = UINT64_MAX;
    struct slot {
        std::uint64_t hash;
        std::uint64_t index;
    };
    std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>(hash >> 20) & (slots_.size() - 1);
    }
    std::size_t next(std::size_t at) const {
        return (at + 1) & (slots_.size() - 1);
    }

    std::vector<slot> slots_;
};

void record_index::remove(std::uint64_t hash, std::uint64_t index) {
    std::size_t at = home(hash);
    while (slots_[at].index != empty && slots_[at].hash != hash) {
        at = next(at);
    }
    if (slots_[at].index != index) {
        return;
    }
    // Each later entry of the probe run moves into the hole unless its home lies after the hole
    // (cyclically, up to its own place).
    std::size_t hole = at;
    for (std::size_t later = next(hole); slots_[later].index != empty; later = next(later)) {
        const std::size_t own = home(slots_[later].hash);
        const bool stays =
            hole <= later ? (own > hole && own <= later) : (own > hole || own <= later);
        if (!stays) {
            slots_[hole] = slots_[later];
            hole = later;
        }
    }
    slots_[hole] = {0, empty};
}

// Finds runs of records equal to a run earlier in the file, within a window of the last records.
class doubled_run_finder {
  public:
    doubled_run_finder()
        : records_(doubled_window * record_size), held_(doubled_window), numbers_(doubled_window) {}

    // The record numbered `index` from 0, or nullptr for sixty bytes that are no record (they
    // end a run and equal nothing).
    // The record read `index`th from 0, at `at`, right after the record before it in the file
    // unless `after_gap`, which ends the run going on.
    void add(const char* record, std::uint64_t index, record_place at, bool after_gap,
             verify_report& report);
    // The end of the file: the run going on, if any, is done.
    void finish(verify_report& report);

  private:
    const char* held(std::uint64_t index) const {
        const std::size_t slot = index % doubled_window;
        return held_[slot] && index + doubled_window > next_ && index < next_
                   ? records_.data() + slot * record_size
                   : nullptr;
    }
    bool equal_back(const char* record, std::uint64_t index, std::uint64_t distance) const;
    void keep(const char* record, std::uint64_t index);

    std::vector<char> records_;
    std::vector<bool> held_;
    std::vector<std::uint64_t> numbers_; // the record number of each record held
    record_index newest_;                // hash -> newest index held
    std::uint64_t next_ = 0;             // the index of the next record
    std::optional<record_run> run_;
    std::uint64_t distance_ = 0;
};

bool doubled_run_finder::equal_back(const char* record, std::uint64_t index,
                                    std::uint64_t distance) const {
    if (distance == 0 || distance > index) {
        return false;
    }
    const char* earlier = held(index - distance);
    return earlier != nullptr && std::memcmp(earlier, record, record_size) == 0;
}

void doubled_run_finder::keep(const char* record, std::uint64_t index) {
    const std::size_t slot = index % doubled_window;
    if (held_[slot] && index >= doubled_window) {
        newest_.remove(hash_of(records_.data() + slot * record_size), index - doubled_window);
    }
    held_[slot] = record != nullptr;
    if (record != nullptr) {
        std::memcpy(records_.data() + slot * record_size, record, record_size);
        newest_.set(hash_of(record), index);
    }
}

void doubled_run_finder::add(const char* record, std::uint64_t index, record_place at,
                             bool after_gap, verify_report& report) {
    next_ = index;
    if (run_ && !after_gap && equal_back(record, index, distance_)) {
        ++run_->records;
    } else {
        finish(report);
        const std::optional<std::uint64_t> found = newest_.find(hash_of(record));
        if (found && equal_back(record, index, index - *found)) {
            distance_ = index - *found;
            run_ = record_run{at, 1, numbers_[*found % doubled_window]};
        }
    }
    keep(record, index);
    numbers_[index % doubled_window] = at.record;
    next_ = index + 1;
}

void doubled_run_finder::finish(verify_report& report) {
    if (run_) {
        report.doubled_records += run_->records;
        report.doubled_runs.add(*run_);
        run_.reset();
    }
}

// The days with a call, from the first day of the century window to its last.
class day_map {
  public:
    day_map()
        : first_(day_number({1980, 1, 1})),
          days_(static_cast<std::size_t>(day_number({2079, 12, 31}) - first_ + 1)) {}
    void mark(int day) {
        days_[static_cast<std::size_t>(day - first_)] = true;
    }
    bool marked(int day) const {
        return days_[static_cast<std::size_t>(day - first_)];
    }

  private:
    int first_;
    std::vector<bool> days_;
};

// The state of the pass from one record to the next.
struct checker {
    const verify_settings& settings;
    verify_report& report;
    doubled_run_finder doubled;
    day_map days;
    call c{};
    std::uint64_t index = 0;                   // of the next record read
    std::uint64_t next_offset = 0;             // where a record right after the last one begins
    std::optional<std::int64_t> previous_time; // of the call before, in seconds

    void check(const char* record, std::uint64_t offset);
    void check_call(const char* record, record_place at);
    void check_fields(const char* record, record_place at);
    void finish();
};

void checker::check(const char* record, std::uint64_t offset) {
    const record_place at = place_at(offset);
    doubled.add(record, index++, at, offset != next_offset, report);
    next_offset = offset + record_size;
    switch (read_call(record_bytes(record, record_size), c)) {
    case record_kind::call:
        check_call(record, at);
        break;
    case record_kind::bad_stamp:
        report.bad_stamps.add(
            {at, record_field::stamp, std::string(field_of(record, layout::key))});
        break;
    case record_kind::not_call:
    case record_kind::lost_place:
        break;
    }
}

void checker::check_call(const char* record, record_place at) {
    ++report.calls;
    days.mark(c.day);
    if (!report.first_day || c.day < *report.first_day) {
        report.first_day = c.day;
    }
    if (!report.last_day || c.day > *report.last_day) {
        report.last_day = c.day;
    }
    const std::int64_t time = std::int64_t{c.day} * 86400 + c.seconds;
    if (previous_time && time < *previous_time) {
        const step_back step{at, *previous_time - time};
        report.out_of_order.add(step);
        if (!report.largest_step_back ||
            step.seconds_back > report.largest_step_back->seconds_back) {
            report.largest_step_back = step;
        }
    }
    previous_time = time;
    check_fields(record, at);
}

void checker::check_fields(const char* record, record_place at) {
    const std::string_view direction = field_of(record, layout::direction);
    if (direction != "To" && direction != "Fr") {
        report.unreadable_fields.add({at, record_field::direction, std::string(direction)});
    }
    const struct {
        layout::field field;
        double largest;
        record_field name;
        bool needs_number;
    } amounts[] = {
        {layout::k_sent, largest_kilobytes, record_field::k_sent, true},
        {layout::k_received, largest_kilobytes, record_field::k_received, true},
        {layout::cps, largest_rate, record_field::cps, false},
        {layout::minutes, largest_minutes, record_field::minutes, false},
    };
    for (const auto& amount : amounts) {
        const std::string_view text = field_of(record, amount.field);
        if (amount.needs_number && !begins_with_number(text)) {
            report.unreadable_fields.add({at, amount.name, std::string(text)});
        } else if (c.wrong_amount && !field_amount(text, amount.largest)) {
            report.wrong_amounts.add({at, amount.name, std::string(text)});
        }
    }
}

void checker::finish() {
    doubled.finish(report);
    if (!report.first_day) {
        return;
    }
    report.gap_days = settings.gap_days;
    int empty_from = 0;
    bool in_gap = false;
    for (int day = *report.first_day; day <= *report.last_day + 1; ++day) {
        const bool marked = day > *report.last_day || days.marked(day);
        if (!marked && !in_gap) {
            empty_from = day;
            in_gap = true;
        } else if (marked && in_gap) {
            in_gap = false;
            if (day - empty_from > settings.gap_days) {
                report.gaps.add({empty_from, day - 1});
            }
        }
    }
}

} // namespace

bool verify_report::clean() const {
    return places.whole() && bad_stamps.count == 0 && unreadable_fields.count == 0 &&
           wrong_amounts.count == 0 && doubled_runs.count == 0 && out_of_order.count == 0 &&
           gaps.count == 0;
}

verify_status verify_records(std::FILE* file, std::optional<std::uint64_t> size,
                             const verify_settings& settings, verify_report& report) {
    report = verify_report{};
    report.gap_days = settings.gap_days;
    archive_reader reader(file, size);
    checker state{settings, report, {}, {}, {}, 0, 0, {}};
    const scan_result scanned = scan_placed(
        file, reader, {size, std::size_t{1} << 16, 1},
        [&](unsigned, std::span<const char> records, std::uint64_t offset) {
            for (std::size_t at = 0; at < records.size(); at += record_size) {
                state.check(records.data() + at, offset + at);
            }
        },
        [](unsigned, std::uint64_t) { return every_worker; });
    if (!scanned.read) {
        return scanned.cut ? verify_status::cut : verify_status::read_failed;
    }
    state.finish();
    report.places = scanned.places;
    report.records = scanned.places.records;
    report.bytes = scanned.bytes;
    return verify_status::checked;
}

} // namespace nethist
