// Implementation details: the archive is checked in segments of a fixed number of slots, by the
// threads of the scan (one pass of one thread through a pipe). A segment's worker keeps, besides
// the few findings of each kind, two bounded things:
//
// - a bitmap of the days from 1980 to 2079 (the century window's years) that have a call, from
//   which the gaps are read at the end, the segments' bitmaps joined;
// - for doubled runs, the finder of doubled_runs.h over the window of slots before each record:
//   before its segment the worker reads the window's records from the file again into it.
//
// The segments' findings join in file order: a call older than the last call of the segments
// before is a step back at the seam. A doubled run going on at the end of a segment may go on
// into the next, which its worker could not know: the next segment's doubled runs are then found
// again from the seam, going on from that run (a run that long is rare; the cost is a read of the
// segment and its window). That read is slow, so the doubled runs join in the second turn of a
// segment's end (archive_scan.h), the other findings in the first, which the next segments then
// need not wait for.
#include "verify/archive_verify.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string_view>

#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "archive/call_record.h"
#include "calendar/calendar.h"
#include "platform.h"
#include "record_layout.h"
#include "verify/doubled_runs.h"

namespace nethist {

namespace layout = record_layout;

namespace {

constexpr std::size_t record_size = layout::record_size;
constexpr std::uint64_t block_slots = 1024;

std::string_view field_of(const char* record, layout::field f) {
    return {record + f.offset, f.width};
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a field begins with a decimal number: blanks, a sign, then a digit, or a point and a
// digit. A field without one reads as 0 and holds no amount at all.
bool begins_with_number(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\t')) {
        ++at;
    }
    if (at == field.size()) {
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
    void join(const day_map& other) {
        for (std::size_t day = 0; day < days_.size(); ++day) {
            days_[day] = days_[day] || other.days_[day];
        }
    }

  private:
    int first_;
    std::vector<bool> days_;
};

// What the records of a stretch of the archive showed.
struct stretch_findings {
    verify_report found;
    day_map days;
    bool any = false;                       // a record was read
    std::uint64_t first_offset = 0;         // of the first record
    std::optional<std::int64_t> first_time; // of the first call, in seconds
    record_place first_call;
    std::optional<std::int64_t> last_time; // of the last call
    std::uint64_t first_slot = 0;          // the stretch's slots [first_slot, end_slot)
    std::uint64_t end_slot = 0;
    doubled_state doubled_end; // the doubled run going on after the last record
};

// Hands the records of slots [from, to) of the file to `each(record, offset)`, in file order;
// false after a read error or where the file proves shorter.
template <typename Each>
bool each_record(std::FILE* file, std::uint64_t size, std::uint64_t from, std::uint64_t to,
                 Each each) {
    std::vector<char> buffer;
    for (std::uint64_t first = from; first < to; first += block_slots) {
        const std::uint64_t end = std::min(to, first + block_slots);
        const std::uint64_t begin =
            first * record_size > place_context ? first * record_size - place_context : 0;
        buffer.resize(
            static_cast<std::size_t>(std::min(end * record_size + place_context, size) - begin));
        const std::optional<std::size_t> got =
            platform::read_at(file, begin, buffer.data(), buffer.size());
        if (!got || *got < buffer.size()) {
            return false;
        }
        (void)place_tally::find(buffer, begin, first, end, size,
                                [&](std::span<const char> records, std::uint64_t offset) {
                                    for (std::size_t at = 0; at < records.size();
                                         at += record_size) {
                                        each(records.data() + at, offset + at);
                                    }
                                });
    }
    return true;
}

// The window's records before slot `first`, read again into `doubled`.
bool hold_window(std::FILE* file, std::uint64_t size, std::uint64_t window, std::uint64_t first,
                 doubled_run_finder& doubled) {
    doubled.reset();
    return each_record(
        file, size, first > window ? first - window : 0, first,
        [&](const char* record, std::uint64_t offset) { doubled.hold(record, offset); });
}

// The checks of one worker, stretch by stretch.
class stretch_checker {
  public:
    explicit stretch_checker(std::uint64_t window) : doubled(window) {}

    // The records of `records`, standing one after another from byte `offset` on.
    void check(std::span<const char> records, std::uint64_t offset);
    // The doubled runs of the stretch, and the one going on, taken into the findings.
    void take_doubled();

    doubled_run_finder doubled;
    stretch_findings findings;
    bool begun = false;
    bool ended = false; // the stretch's findings joined, but its doubled runs not yet

  private:
    void check_record(const char* record, std::uint64_t offset);
    void check_call(const char* record, record_place at);
    void check_fields(const char* record, record_place at);

    call c_{};
};

void stretch_checker::check(std::span<const char> records, std::uint64_t offset) {
    if (!findings.any) {
        findings.any = true;
        findings.first_offset = offset;
    }
    doubled.add_all(records, offset);
    for (std::size_t at = 0; at < records.size(); at += record_size) {
        check_record(records.data() + at, offset + at);
    }
}

void stretch_checker::check_record(const char* record, std::uint64_t offset) {
    const record_place at = place_at(offset);
    switch (read_call(record_bytes(record, record_size), c_)) {
    case record_kind::call:
        check_call(record, at);
        break;
    case record_kind::bad_stamp:
        findings.found.bad_stamps.add(
            {at, record_field::stamp, std::string(field_of(record, layout::key))});
        break;
    case record_kind::not_call:
    case record_kind::lost_place:
        break;
    }
}

void stretch_checker::check_call(const char* record, record_place at) {
    verify_report& r = findings.found;
    ++r.calls;
    findings.days.mark(c_.day);
    r.first_day = std::min(r.first_day.value_or(c_.day), c_.day);
    r.last_day = std::max(r.last_day.value_or(c_.day), c_.day);
    const std::int64_t time = std::int64_t{c_.day} * 86400 + c_.seconds;
    if (!findings.first_time) {
        findings.first_time = time;
        findings.first_call = at;
    } else if (time < *findings.last_time) {
        const step_back step{at, *findings.last_time - time};
        r.out_of_order.add(step);
        if (!r.largest_step_back || step.seconds_back > r.largest_step_back->seconds_back) {
            r.largest_step_back = step;
        }
    }
    findings.last_time = time;
    check_fields(record, at);
}

void stretch_checker::check_fields(const char* record, record_place at) {
    verify_report& r = findings.found;
    const std::string_view direction = field_of(record, layout::direction);
    if (direction != "To" && direction != "Fr") {
        r.unreadable_fields.add({at, record_field::direction, std::string(direction)});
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
            r.unreadable_fields.add({at, amount.name, std::string(text)});
        } else if (c_.wrong_amount && !field_amount(text, amount.largest)) {
            r.wrong_amounts.add({at, amount.name, std::string(text)});
        }
    }
}

void stretch_checker::take_doubled() {
    findings.found.doubled_runs = doubled.runs;
    findings.found.doubled_records = doubled.records;
    findings.doubled_end = doubled.state();
}

// The runs of more than `gap_days` days from `first` to `last` without a call.
void add_gaps(const day_map& days, int first, int last, int gap_days,
              listed_findings<day_gap>& gaps) {
    int empty_from = 0;
    bool in_gap = false;
    for (int day = first; day <= last + 1; ++day) {
        const bool marked = day > last || days.marked(day);
        if (!marked && !in_gap) {
            empty_from = day;
            in_gap = true;
        } else if (marked && in_gap) {
            in_gap = false;
            if (day - empty_from > gap_days) {
                gaps.add({empty_from, day - 1});
            }
        }
    }
}

// The findings of the stretches checked so far, joined in file order.
class joined_findings {
  public:
    joined_findings(std::FILE* file, std::uint64_t size, std::uint64_t window)
        : file_(file), size_(size), window_(window) {}

    // Joins the stretch right after those joined, all but its doubled runs.
    void join(const stretch_findings& next);
    // Joins the doubled runs of the stretch right after those whose doubled runs are joined,
    // found again from its start when a run goes on into it; false when that read failed.
    bool join_doubled(stretch_findings& next);
    // The report of the whole archive, once every stretch is joined.
    void finish(const verify_settings& settings, verify_report& report);

  private:
    void join_order(const stretch_findings& next);

    std::FILE* file_;
    std::uint64_t size_;
    std::uint64_t window_;
    stretch_findings all_;
};

bool joined_findings::join_doubled(stretch_findings& next) {
    if (!next.any) {
        return true;
    }
    verify_report& r = all_.found;
    const std::optional<doubled_run>& going_on = all_.doubled_end.run;
    if (going_on && next.first_offset == all_.doubled_end.next_offset) {
        // The run may go on into the next stretch: its doubled runs are found again from its
        // start, going on from that run.
        doubled_run_finder again(window_);
        if (!hold_window(file_, size_, window_, next.first_slot, again)) {
            return false;
        }
        again.go_on_from(all_.doubled_end);
        if (!each_record(
                file_, size_, next.first_slot, next.end_slot,
                [&](const char* record, std::uint64_t offset) { again.add(record, offset); })) {
            return false;
        }
        next.found.doubled_runs = again.runs;
        next.found.doubled_records = again.records;
        next.doubled_end = again.state();
    } else if (going_on) {
        r.doubled_runs.add(*going_on); // a gap before the next record ends it
        r.doubled_records += going_on->records;
    }
    r.doubled_runs.append(next.found.doubled_runs);
    r.doubled_records += next.found.doubled_records;
    all_.doubled_end = next.doubled_end;
    return true;
}

void joined_findings::join_order(const stretch_findings& next) {
    verify_report& r = all_.found;
    if (all_.last_time && next.first_time && *next.first_time < *all_.last_time) {
        const step_back step{next.first_call, *all_.last_time - *next.first_time};
        r.out_of_order.add(step);
        if (!r.largest_step_back || step.seconds_back > r.largest_step_back->seconds_back) {
            r.largest_step_back = step;
        }
    }
    r.out_of_order.append(next.found.out_of_order);
    const std::optional<step_back>& largest = next.found.largest_step_back;
    if (largest &&
        (!r.largest_step_back || largest->seconds_back > r.largest_step_back->seconds_back)) {
        r.largest_step_back = largest;
    }
    if (next.last_time) {
        all_.last_time = next.last_time;
    }
}

void joined_findings::join(const stretch_findings& next) {
    if (!next.any) {
        return;
    }
    join_order(next);
    verify_report& r = all_.found;
    const verify_report& n = next.found;
    r.calls += n.calls;
    if (n.first_day) {
        r.first_day = std::min(r.first_day.value_or(*n.first_day), *n.first_day);
        r.last_day = std::max(r.last_day.value_or(*n.last_day), *n.last_day);
    }
    all_.days.join(next.days);
    r.bad_stamps.append(n.bad_stamps);
    r.unreadable_fields.append(n.unreadable_fields);
    r.wrong_amounts.append(n.wrong_amounts);
}

void joined_findings::finish(const verify_settings& settings, verify_report& report) {
    verify_report& r = all_.found;
    if (all_.doubled_end.run) {
        r.doubled_runs.add(*all_.doubled_end.run);
        r.doubled_records += all_.doubled_end.run->records;
    }
    r.gap_days = settings.gap_days;
    if (r.first_day) {
        add_gaps(all_.days, *r.first_day, *r.last_day, settings.gap_days, r.gaps);
    }
    report = std::move(r);
}

} // namespace

bool each_record_in(std::FILE* file, std::uint64_t size, std::uint64_t from, std::uint64_t to,
                    const std::function<void(const char* record, std::uint64_t offset)>& each) {
    return each_record(file, size, from, to, each);
}

bool verify_report::clean() const {
    return places.whole() && bad_stamps.count == 0 && unreadable_fields.count == 0 &&
           wrong_amounts.count == 0 && doubled_runs.count == 0 && out_of_order.count == 0 &&
           gaps.count == 0;
}

namespace {

// At most this many workers check at once: each holds a window of 8 MiB.
constexpr unsigned most_verify_threads = 16;

// Begins the worker's stretch at the record at `offset`: its segment's slots, and the window
// before them read again (through a pipe, one stretch for the whole stream).
bool begin_stretch(stretch_checker& checker, std::FILE* file, std::optional<std::uint64_t> size,
                   const verify_settings& settings, std::uint64_t offset) {
    checker.findings = {};
    checker.begun = true;
    if (!size) {
        return true;
    }
    const std::uint64_t slot = place_at(offset).record - 1;
    checker.findings.first_slot = slot / settings.segment_slots * settings.segment_slots;
    checker.findings.end_slot =
        std::min(checker.findings.first_slot + settings.segment_slots, slot_count(*size));
    return hold_window(file, *size, settings.window, checker.findings.first_slot, checker.doubled);
}

// Ends the worker's stretch, in the first turn of its segment's end: its findings but the
// doubled runs join those before it.
void end_stretch(stretch_checker& checker, joined_findings& joined) {
    checker.ended = checker.begun; // no record in the segment: nothing to join
    if (!checker.begun) {
        return;
    }
    checker.begun = false;
    checker.take_doubled();
    joined.join(checker.findings);
}

// Then, in the second turn, which may read the stretch again: its doubled runs join.
bool end_stretch_doubled(stretch_checker& checker, joined_findings& joined) {
    if (!checker.ended) {
        return true;
    }
    checker.ended = false;
    return joined.join_doubled(checker.findings);
}

} // namespace

verify_status verify_records(std::FILE* file, std::optional<std::uint64_t> size,
                             const verify_settings& settings, unsigned threads,
                             verify_report& report) {
    const unsigned workers = size ? std::clamp(threads, 1u, most_verify_threads) : 1;
    std::vector<std::unique_ptr<stretch_checker>> checkers(workers);
    const auto checker_of = [&](unsigned worker) -> stretch_checker& {
        if (!checkers[worker]) {
            checkers[worker] = std::make_unique<stretch_checker>(settings.window);
        }
        return *checkers[worker];
    };
    joined_findings joined(file, size.value_or(0), settings.window);
    std::atomic<bool> failed{false};
    archive_reader reader(file, size);
    const scan_result scanned = scan_placed(
        file, reader, {size, static_cast<std::size_t>(settings.segment_slots), workers},
        [&](unsigned worker, std::span<const char> records, std::uint64_t offset) {
            stretch_checker& checker = checker_of(worker);
            if (!checker.begun && !begin_stretch(checker, file, size, settings, offset)) {
                failed = true;
            }
            checker.check(records, offset);
        },
        [&](unsigned worker, std::uint64_t) {
            if (size) {
                end_stretch(checker_of(worker), joined);
            }
            return every_worker;
        },
        [&](unsigned worker, std::uint64_t) {
            if (size && !end_stretch_doubled(checker_of(worker), joined)) {
                failed = true;
            }
        });
    if (!size) {
        end_stretch(checker_of(0), joined);
        if (!end_stretch_doubled(checker_of(0), joined)) {
            failed = true;
        }
    }
    if (!scanned.read || failed) {
        report.read_reason = scanned.reason;
        return scanned.cut ? verify_status::cut : verify_status::read_failed;
    }
    joined.finish(settings, report);
    report.places = scanned.places;
    report.records = scanned.places.records;
    report.bytes = scanned.bytes;
    return verify_status::checked;
}

} // namespace nethist
