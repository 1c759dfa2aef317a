// Finds runs of records at the start of a file the same as a run at the end of the files before.
//
// Implementation details: one finder of doubled runs goes through the stream of the files, each
// record at the byte it has in the stream (the file's first slot times sixty, plus its byte in
// the file), so that its slots follow on from those of the files before. The finder keeps only
// the runs whose earlier copy lies in a file before; the byte where that copy begins is taken
// when the run begins, while its record is still in the window.
#include "verify/seam_runs.h"

#include <algorithm>

#include "record_layout.h"
#include "verify/archive_verify.h"

namespace nethist {

namespace {

constexpr std::uint64_t record_size = record_layout::record_size;
constexpr std::uint64_t block_slots = 1024;

} // namespace

seam_run_finder::seam_run_finder(std::uint64_t window)
    : window_(window), finder_(window), offsets_(window) {}

bool seam_run_finder::add_file(std::FILE* file, std::optional<std::uint64_t> size) {
    bases_.push_back(base_);
    if (!size) {
        finder_.reset();
        held_ = false;
        return true;
    }
    const std::uint64_t slots = slot_count(*size);
    std::uint64_t read = 0;
    if (held_ && !compare_start(file, *size, slots, read)) {
        return false;
    }
    const auto hold = [&](const char* record, std::uint64_t offset) {
        finder_.hold(record, base_ * record_size + offset);
        offsets_[(place_at(offset).record - 1 + base_) % window_] = base_ * record_size + offset;
    };
    if (!each_record_in(file, *size, std::max(read, slots > window_ ? slots - window_ : 0), slots,
                        hold)) {
        return false;
    }
    held_ = true;
    base_ += slots;
    return true;
}

// The records of the file's first window of slots, and of those after while a run goes on,
// compared with the records held.
bool seam_run_finder::compare_start(std::FILE* file, std::uint64_t size, std::uint64_t slots,
                                    std::uint64_t& read) {
    finder_.keep_copies_before(base_ + 1);
    const auto add_at = [&](const char* record, std::uint64_t offset) {
        add(record, base_ * record_size + offset);
    };
    for (std::uint64_t first = 0; first < slots && (first < window_ || finder_.state().run);
         first += block_slots) {
        read = std::min(slots, first + block_slots);
        if (!each_record_in(file, size, first, read, add_at)) {
            return false;
        }
    }
    finder_.finish();
    take_runs();
    return true;
}

void seam_run_finder::add(const char* record, std::uint64_t offset) {
    finder_.add(record, offset);
    offsets_[(place_at(offset).record - 1) % window_] = offset;
    const std::optional<doubled_run> run = finder_.state().run;
    const bool begun = run && run->records == 1 && run->at.offset == offset;
    if (begun && run->copy_of <= base_ && copies_.size() < listed_findings<seam_run>::listed) {
        copies_.push_back(offsets_[(run->copy_of - 1) % window_]);
    }
}

// The runs the finder found in the file just compared join those of the files before.
void seam_run_finder::take_runs() {
    const listed_findings<doubled_run>& found = finder_.runs;
    for (std::size_t i = 0; i < found.first.size(); ++i) {
        const doubled_run& run = found.first[i];
        runs.add({place_of(run.at), run.records, place_of(place_at(copies_[i]))});
    }
    runs.count += found.count - found.first.size();
    records += finder_.records;
    finder_.runs = {};
    finder_.records = 0;
    copies_.clear();
}

// A place in the stream as the place in its file.
file_place seam_run_finder::place_of(record_place at) const {
    const auto after = std::upper_bound(bases_.begin(), bases_.end(), at.record - 1);
    const auto file = static_cast<std::size_t>(after - bases_.begin()) - 1;
    const std::uint64_t base = bases_[file];
    return {file, {at.record - base, at.offset - base * record_size}};
}

} // namespace nethist
