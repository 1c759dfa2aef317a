// Finds runs of records of a file the same as a run of the files before it.
//
// Implementation details: one finder of doubled runs goes through the stream of the files, each
// record at the byte it has in the stream (the file's first slot times sixty, plus its byte in
// the file), so that its slots follow on from those of the files before; of each file it reads
// the window's slots at the start (and on while a run goes on) and holds those at the end. It
// keeps only the runs whose earlier copy lies in a file before; the byte where that copy begins
// is taken when the run begins, while its record is still in the window.
//
// Beyond the window, the first record of each file after the first is looked for in every file
// before it: those records, each once, in the order of their bytes, and every record of the files
// but the last looked up among them (a binary search, whatever the bytes), the newest place of
// each kept. Where that place lies beyond the window's reach, the file and the file of that place
// are read side by side from there while their records agree.
#include "verify/seam_runs.h"

#include <algorithm>
#include <cstring>

#include "record_layout.h"
#include "verify/archive_verify.h"

namespace nethist {

namespace {

constexpr std::uint64_t record_size = record_layout::record_size;
constexpr std::uint64_t block_slots = 1024;

// A record read, and the byte where it begins in its file.
struct placed_record {
    std::array<char, record_size> bytes{};
    std::uint64_t offset = 0;
};

// The records of a file read one after another from a slot on, a block of slots at a time.
class record_cursor {
  public:
    record_cursor(const seam_file& file, std::uint64_t slot)
        : file_(file), slot_(slot), slots_(file.size ? slot_count(*file.size) : 0) {}

    // The next record; nullptr at the end of the file or after a read error.
    const placed_record* next() {
        while (at_ == block_.size()) {
            if (failed_ || slot_ >= slots_) {
                return nullptr;
            }
            block_.clear();
            at_ = 0;
            const std::uint64_t end = std::min(slots_, slot_ + block_slots);
            failed_ = !each_record_in(file_.file, *file_.size, slot_, end,
                                      [&](const char* record, std::uint64_t offset) {
                                          placed_record& r = block_.emplace_back();
                                          std::memcpy(r.bytes.data(), record, record_size);
                                          r.offset = offset;
                                      });
            slot_ = end;
        }
        return &block_[at_++];
    }
    bool failed() const {
        return failed_;
    }

  private:
    const seam_file& file_;
    std::uint64_t slot_;
    std::uint64_t slots_;
    std::vector<placed_record> block_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

} // namespace

seam_run_finder::seam_run_finder(std::uint64_t window)
    : window_(window), finder_(window), offsets_(window) {}

bool seam_run_finder::find(std::span<const seam_file> files) {
    if (files.size() < 2) {
        return true;
    }
    if (!read_starts(files)) {
        return false;
    }
    for (std::size_t index = 0; index < files.size(); ++index) {
        failed_file = index;
        if (!add_file(files, index)) {
            return false;
        }
    }
    return true;
}

// The first record read of each file after the first, in starts_, each once.
bool seam_run_finder::read_starts(std::span<const seam_file> files) {
    std::vector<std::pair<std::uint64_t, std::size_t>> firsts; // byte, file
    for (std::size_t index = 1; index < files.size(); ++index) {
        record_cursor cursor(files[index], 0);
        if (const placed_record* first = cursor.next()) {
            starts_.push_back({first->bytes, std::nullopt});
            firsts.emplace_back(first->offset, index);
        } else if (cursor.failed()) {
            failed_file = index;
            return false;
        }
    }
    const auto by_bytes = [](const start& a, const start& b) { return a.bytes < b.bytes; };
    std::vector<start> all = starts_;
    std::sort(starts_.begin(), starts_.end(), by_bytes);
    starts_.erase(std::unique(starts_.begin(), starts_.end(),
                              [](const start& a, const start& b) { return a.bytes == b.bytes; }),
                  starts_.end());
    start_of_.resize(files.size());
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        const auto found = std::lower_bound(starts_.begin(), starts_.end(), all[i], by_bytes);
        start_of_[firsts[i].second] = {firsts[i].first,
                                       static_cast<std::size_t>(found - starts_.begin())};
    }
    return true;
}

// The file at `index`: its start compared with the files before, then its records looked
// through for the starts of the files after, and its end held for them.
bool seam_run_finder::add_file(std::span<const seam_file> files, std::size_t index) {
    const seam_file& f = files[index];
    bases_.push_back(base_);
    if (!f.size) {
        finder_.reset();
        held_ = false;
        return true;
    }
    const std::uint64_t slots = slot_count(*f.size);
    std::uint64_t read = 0;
    if (!compare_far(files, index) || (held_ && !compare_start(f, slots, read))) {
        return false;
    }
    const std::uint64_t tail = std::max(read, slots > window_ ? slots - window_ : 0);
    const bool last = index + 1 == files.size();
    const auto look = [&](const char* record, std::uint64_t offset) {
        const std::uint64_t at = base_ * record_size + offset;
        look_for_starts(record, at);
        if (place_at(offset).record - 1 >= tail) {
            finder_.hold(record, at);
            offsets_[(place_at(at).record - 1) % window_] = at;
        }
    };
    if (!each_record_in(f.file, *f.size, last ? tail : 0, slots, look)) {
        return false;
    }
    held_ = true;
    base_ += slots;
    return true;
}

void seam_run_finder::look_for_starts(const char* record, std::uint64_t offset) {
    start wanted;
    std::memcpy(wanted.bytes.data(), record, record_size);
    const auto found =
        std::lower_bound(starts_.begin(), starts_.end(), wanted,
                         [](const start& a, const start& b) { return a.bytes < b.bytes; });
    if (found != starts_.end() && found->bytes == wanted.bytes) {
        found->seen = offset;
    }
}

// Where a file's first record stood last in the files before, beyond the window's reach: the
// run from there to the first record that differs, or to the end of that file.
bool seam_run_finder::compare_far(std::span<const seam_file> files, std::size_t index) {
    const auto& start = start_of_[index];
    if (!start || !starts_[start->second].seen) {
        return true;
    }
    const std::uint64_t earlier = *starts_[start->second].seen;
    const std::uint64_t slot = base_ + place_at(start->first).record - 1;
    if (slot - (place_at(earlier).record - 1) < window_) {
        return true; // within the window's reach: found as any other run
    }
    const file_place copy = place_of(place_at(earlier));
    record_cursor later(files[index], 0);
    record_cursor before(files[copy.file], copy.at.record - 1);
    std::uint64_t count = 0;
    std::uint64_t next_later = 0;
    std::uint64_t next_before = 0;
    for (const placed_record *a = later.next(), *b = before.next();
         a != nullptr && b != nullptr && a->bytes == b->bytes &&
         (count == 0 || (a->offset == next_later && b->offset == next_before));
         a = later.next(), b = before.next()) {
        ++count;
        next_later = a->offset + record_size;
        next_before = b->offset + record_size;
    }
    if (later.failed() || before.failed()) {
        failed_file = later.failed() ? index : copy.file;
        return false;
    }
    if (count > 0) {
        runs.add({{index, place_at(start->first)}, count, copy});
        records += count;
    }
    return true;
}

// The records of the file's first window of slots, and of those after while a run goes on,
// compared with the records held.
bool seam_run_finder::compare_start(const seam_file& file, std::uint64_t slots,
                                    std::uint64_t& read) {
    finder_.keep_copies_before(base_ + 1);
    const auto add_at = [&](const char* record, std::uint64_t offset) {
        add(record, base_ * record_size + offset);
    };
    for (std::uint64_t first = 0; first < slots && (first < window_ || finder_.state().run);
         first += block_slots) {
        read = std::min(slots, first + block_slots);
        if (!each_record_in(file.file, *file.size, first, read, add_at)) {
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
