// nethist --verify on netlog.vtb: the input is the archive, checked whole with the gap
// limit taken from its first byte, and the report written as text and as JSON. Invariants: every
// byte of the file is in a record read or in one stretch left out, every place listed lies in the
// file in file order, every doubled run listed lies in the file after the run it names, gaps lie
// inside the span and are longer than the limit, no step back is larger than the largest, and
// "no damage found" is said exactly when nothing was.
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
    fuzzing::check(at.offset < r.bytes, "a place is in the file");
    fuzzing::check(at == nethist::place_at(at.offset), "a place's record is the nearest slot's");
    fuzzing::check(at.offset >= last, "places in file order");
    last = at.offset;
}

template <typename Finding, typename Place>
void check_list(const nethist::verify_report& r, const nethist::listed_findings<Finding>& list,
                Place place) {
    fuzzing::check(list.first.size() <= list.listed && list.first.size() <= list.count,
                   "the first few listed, all counted");
    std::uint64_t last = 0;
    for (const Finding& finding : list.first) {
        check_places(r, place(finding), last);
    }
}

void check_doubled(const nethist::verify_report& r, std::string_view bytes) {
    check_list(r, r.doubled_runs, [](const nethist::doubled_run& run) { return run.at; });
    for (const nethist::doubled_run& run : r.doubled_runs.first) {
        fuzzing::check(run.copy_of >= 1 && run.copy_of < run.at.record, "a copy of an earlier run");
        fuzzing::check(run.at.offset + run.records * 60 <= bytes.size(), "a run inside the file");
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
    // Read as a pipe is, to its end: a stream in memory has no descriptor to read at places.
    fuzzing::check(nethist::verify_records(input.get(), std::nullopt, {gap_days}, 1, r) ==
                       nethist::verify_status::checked,
                   "the archive reads");
    fuzzing::check(r.bytes == size, "the file's bytes");

    const nethist::record_places& p = r.places;
    fuzzing::check(r.records * 60 + p.shift_bytes + p.zero_bytes + p.shapeless_records * 60 +
                           p.torn_bytes ==
                       size,
                   "every byte read or left out once");
    fuzzing::check(p.torn_bytes < 60, "a torn tail is part of one record");
    for (const nethist::byte_run& run : p.zero_runs.first) {
        fuzzing::check(run.offset + run.bytes <= size &&
                           bytes.substr(run.offset, run.bytes).find_first_not_of('\0') ==
                               std::string_view::npos,
                       "a zero run is NUL bytes");
    }
    fuzzing::check(r.calls + r.bad_stamps.count <= r.records, "calls are records");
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
