// nethist --verify's check of netlog.vtb: the input is the archive, checked whole with the gap
// limit taken from its first byte, and the report written as text and as JSON. Invariants: the
// records and the torn bytes are the file's, every place listed is a record of the file in file
// order, the records that lost their place are those the scan's tally finds, every doubled run
// listed is the same bytes as the run it names, gaps lie inside the span and are longer than the
// limit, no step back is larger than the largest, and "no damage found" is said exactly when
// nothing was.
#include "archive/lost_places.h"
#include "fuzz_support.h"
#include "output/verify_output.h"
#include "verify/archive_verify.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check_places(const nethist::verify_report& r, const nethist::record_place& at,
                  std::uint64_t& last) {
    fuzzing::check(at.record >= 1 && at.record <= r.records, "a place is a record of the file");
    fuzzing::check(at.offset == (at.record - 1) * 60, "a record's byte is its place");
    fuzzing::check(at.record >= last, "places in file order");
    last = at.record;
}

template <typename Finding, typename Place>
void check_list(const nethist::verify_report& r, const nethist::finding_list<Finding>& list,
                Place place) {
    fuzzing::check(list.first.size() <= list.listed && list.first.size() <= list.count,
                   "the first few listed, all counted");
    std::uint64_t last = 0;
    for (const Finding& finding : list.first) {
        check_places(r, place(finding), last);
    }
}

void check_doubled(const nethist::verify_report& r, std::string_view bytes) {
    check_list(r, r.doubled_runs, [](const nethist::record_run& run) { return run.at; });
    for (const nethist::record_run& run : r.doubled_runs.first) {
        fuzzing::check(run.copy_of >= 1 && run.copy_of < run.at.record, "a copy of an earlier run");
        fuzzing::check(run.at.record - 1 + run.records <= r.records, "a run inside the file");
        const std::size_t length = run.records * 60;
        fuzzing::check(bytes.substr((run.at.record - 1) * 60, length) ==
                           bytes.substr((run.copy_of - 1) * 60, length),
                       "a doubled run is the same bytes as its copy");
    }
}

void check_order(const nethist::verify_report& r, int gap_days) {
    check_list(r, r.out_of_order, [](const nethist::step_back& step) { return step.at; });
    fuzzing::check(r.out_of_order.count <= r.calls, "steps back are calls");
    fuzzing::check(r.largest_step_back.has_value() == (r.out_of_order.count > 0),
                   "a largest step back when there are steps back");
    for (const nethist::step_back& step : r.out_of_order.first) {
        fuzzing::check(step.seconds_back > 0 &&
                           step.seconds_back <= r.largest_step_back->seconds_back,
                       "no step back larger than the largest");
    }
    for (const nethist::day_gap& gap : r.gaps.first) {
        fuzzing::check(gap.first_day > *r.first_day && gap.last_day < *r.last_day,
                       "a gap inside the span");
        fuzzing::check(gap.last_day - gap.first_day + 1 > gap_days, "a gap longer than the limit");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzing::as_text(data, size);
    const int gap_days = size > 0 ? data[0] % 8 : 3;
    const fuzzing::input_file input(bytes);
    nethist::verify_report r;
    fuzzing::check(nethist::verify_records(input.get(), size, {gap_days}, r) ==
                       nethist::verify_status::checked,
                   "the archive reads");
    fuzzing::check(r.records == size / 60 && r.torn_bytes == size % 60 && r.bytes == size,
                   "the file's records and torn bytes");

    nethist::lost_place_tally tally;
    tally.add(bytes.substr(0, size / 60 * 60), 0);
    fuzzing::check(tally.found().records == r.lost_records &&
                       tally.found().runs == r.lost_runs.count,
                   "the records that lost their place are the tally's");
    check_list(r, r.lost_runs, [](const nethist::record_run& run) { return run.at; });
    fuzzing::check(r.calls + r.lost_records + r.bad_stamps.count <= r.records, "calls are records");
    for (const auto* list : {&r.bad_stamps, &r.unreadable_fields, &r.wrong_amounts}) {
        check_list(r, *list, [](const nethist::field_finding& f) { return f.at; });
    }
    check_doubled(r, bytes);
    check_order(r, gap_days);

    const std::string text = nethist::verify_report_text(r, "netlog.vtb");
    const bool says_clean =
        text.size() >= 16 && text.substr(text.size() - 16) == "no damage found\n";
    fuzzing::check(says_clean == r.clean(), "no damage found exactly when nothing was");
    const std::string json = nethist::verify_report_json(r, "netlog.vtb");
    fuzzing::check(json.size() > 2 && json.substr(json.size() - 2) == "}\n", "one JSON document");
    return 0;
}
