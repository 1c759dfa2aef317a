// Implementation details: a worker notes, for its segment, where the records handed to it begin
// (the lead), whether they all followed one another (no damage between them), and its runs; the
// runs of a segment join those of the file in file order, the segment's first run going on from
// the file's last where the records between them followed one another and the keys allow it.
// Once the runs are too many, their selected records are read again, as the segments end, into
// a chunk; each chunk full is sorted by (key, number taken) and appended to the temporary file,
// where it is a run: the chunks follow in the order read, so the merge keeps the order read
// within a second.
#include "output/record_runs.h"

#include <algorithm>
#include <cstring>

#include "record_layout.h"

namespace nethist {

namespace {

constexpr std::size_t record_size = record_layout::record_size;
// Bytes of a run read at a time while its records are taken to be sorted: 60 KiB.
constexpr std::size_t hold_block = record_size * 1024;

unsigned two_digits(const char* at) {
    return static_cast<unsigned>(at[0] - '0') * 10 + static_cast<unsigned>(at[1] - '0');
}

std::uint32_t key_of(unsigned window_year, unsigned month, unsigned day, unsigned seconds) {
    return (((window_year * 13) + month) * 32 + day) * 86400 + seconds;
}

} // namespace

std::uint32_t record_key(const char* record) {
    const char* stamp = record + record_layout::key.offset;
    const unsigned year = two_digits(stamp);
    const unsigned window_year = year >= 80 ? year - 80 : year + 20;
    const unsigned seconds =
        two_digits(stamp + 8) * 3600 + two_digits(stamp + 11) * 60 + two_digits(stamp + 14);
    return key_of(window_year, two_digits(stamp + 3), two_digits(stamp + 6), seconds);
}

std::uint32_t date_key(int year, int month, int day, int seconds) {
    if (year < 1980) {
        return 0;
    }
    if (year > 2079) {
        return UINT32_MAX;
    }
    return key_of(static_cast<unsigned>(year - 1980), static_cast<unsigned>(month),
                  static_cast<unsigned>(day), static_cast<unsigned>(seconds));
}

bool read_again(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t size, bool& cut,
                platform::system_error& reason) {
    platform::clear_system_error();
    const std::optional<std::size_t> got = platform::read_at(file, offset, buffer, size);
    if (got && *got == size) {
        return true;
    }
    cut = got.has_value();
    reason = got ? platform::system_error{} : platform::last_system_error();
    return false;
}

void segment_runs::add(std::span<const char> records, std::uint64_t offset,
                       const record_test& takes) {
    if (records.empty()) {
        return;
    }
    if (!lead_) {
        lead_ = offset;
        chain_end_ = offset;
    }
    if (offset != chain_end_) {
        broken_ = true;
        last_open_ = false;
    }
    for (std::size_t at = 0; at + record_size <= records.size(); at += record_size) {
        const char* record = records.data() + at;
        if (!takes(record)) {
            continue;
        }
        const std::uint32_t key = record_key(record);
        const std::uint64_t from = offset + at;
        if (last_open_ && runs_.back().last_key <= key) {
            runs_.back().to = from + record_size;
            runs_.back().last_key = key;
            continue;
        }
        runs_.push_back({from, from + record_size, key, key});
        first_leads_ = first_leads_ || (runs_.size() == 1 && !broken_);
        last_open_ = true;
    }
    chain_end_ = offset + records.size() / record_size * record_size;
}

void archive_runs::begin_file(std::FILE* file, record_test takes) {
    files_.push_back({file, std::move(takes)});
    tail_open_ = false;
    any_ = false;
    chain_end_ = 0;
}

bool archive_runs::join(segment_runs& segment) {
    // Emptied, but for the room of its runs: a worker keeps that from segment to segment.
    const auto emptied = [&segment](bool joined) {
        segment.runs_.clear();
        segment.lead_.reset();
        segment.chain_end_ = 0;
        segment.broken_ = segment.first_leads_ = segment.last_open_ = false;
        return joined;
    };
    return emptied(join_runs(segment));
}

bool archive_runs::join_runs(const segment_runs& s) {
    if (trouble_) {
        return false; // nothing more is taken once a file could not be read or written
    }
    if (!s.lead_) {
        return true; // nothing handed over: the records after it do not follow those before
    }
    const bool follows = any_ && *s.lead_ == chain_end_;
    any_ = true;
    chain_end_ = s.chain_end_;
    if (s.runs_.empty()) {
        tail_open_ = tail_open_ && follows && !s.broken_;
        return true;
    }
    std::size_t first = 0;
    if (!sorting_ && tail_open_ && follows && s.first_leads_ && !runs_.empty() &&
        runs_.back().run.last_key <= s.runs_.front().first_key) {
        runs_.back().run.to = s.runs_.front().to;
        runs_.back().run.last_key = s.runs_.front().last_key;
        first = 1;
    }
    tail_open_ = s.last_open_;
    for (std::size_t i = first; i < s.runs_.size(); ++i) {
        add_run(s.runs_[i]);
    }
    if (sorting_) {
        for (std::size_t i = first; i < s.runs_.size(); ++i) {
            if (!take(static_cast<std::uint32_t>(files_.size() - 1), s.runs_[i])) {
                return false;
            }
        }
        return true;
    }
    return runs_.size() <= most_runs_ || sort_all();
}

bool archive_runs::finish() {
    if (trouble_ || (sorting_ && !write_chunk())) {
        return false;
    }
    chunk_ = {};
    order_ = {};
    block_ = {};
    window_ = {};
    return true;
}

bool archive_runs::sort_all() {
    sorting_ = true;
    platform::clear_system_error();
    sorted_.reset(platform::open_temporary_file());
    if (!sorted_) {
        trouble_ = read_trouble{sorted_file, false, platform::last_system_error()};
        return false;
    }
    sorted_source_ = {sorted_.get(), [](const char*) { return true; }};
    chunk_.reserve(chunk_records_ * record_size);
    order_.reserve(chunk_records_);
    block_.reserve(hold_block);
    const std::vector<placed_run> all = std::move(runs_);
    runs_.clear();
    for (const placed_run& run : all) {
        if (!take(run.file, run.run)) {
            return false;
        }
    }
    return true;
}

void archive_runs::add_run(const record_run& run) {
    if (!sorting_) {
        runs_.push_back({static_cast<std::uint32_t>(files_.size() - 1), run});
    }
}

bool archive_runs::take(std::uint32_t file, const record_run& run) {
    const file_source& source = files_[file];
    for (std::uint64_t at = run.from; at < run.to; at += record_size) {
        // The runs taken one after another lie one after another in the file: one read of a
        // window serves many of them.
        if (file != window_file_ || at < window_from_ ||
            at + record_size > window_from_ + window_.size()) {
            window_.resize(hold_block);
            platform::clear_system_error();
            const std::optional<std::size_t> got =
                platform::read_at(source.file, at, window_.data(), window_.size());
            window_.resize(got.value_or(0));
            window_file_ = file;
            window_from_ = at;
            if (window_.size() < record_size) {
                trouble_ =
                    read_trouble{file, got.has_value(),
                                 got ? platform::system_error{} : platform::last_system_error()};
                window_file_ = sorted_file;
                return false;
            }
        }
        const char* record = window_.data() + (at - window_from_);
        if (!source.takes(record)) {
            continue;
        }
        chunk_.insert(chunk_.end(), record, record + record_size);
        if (chunk_.size() == chunk_records_ * record_size && !write_chunk()) {
            return false;
        }
    }
    return true;
}

bool archive_runs::write_chunk() {
    const std::size_t count = chunk_.size() / record_size;
    if (count == 0) {
        return true;
    }
    // The key above the number in the order taken: the records of a second keep that order.
    std::vector<std::uint64_t>& order = order_;
    order.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = (std::uint64_t{record_key(chunk_.data() + i * record_size)} << 32) | i;
    }
    std::sort(order.begin(), order.end());
    // Written through a block of 64 KiB, not a sorted copy of the chunk.
    std::vector<char>& block = block_;
    block.clear();
    platform::clear_system_error();
    bool written = true;
    for (std::size_t i = 0; i < count && written; ++i) {
        const char* record = chunk_.data() + (order[i] & UINT32_MAX) * record_size;
        block.insert(block.end(), record, record + record_size);
        if (block.size() == hold_block || i + 1 == count) {
            written = std::fwrite(block.data(), 1, block.size(), sorted_.get()) == block.size();
            block.clear();
        }
    }
    if (!written || std::fflush(sorted_.get()) != 0) {
        trouble_ = read_trouble{sorted_file, false, platform::last_system_error()};
        return false;
    }
    runs_.push_back({sorted_file,
                     {sorted_size_, sorted_size_ + chunk_.size(),
                      static_cast<std::uint32_t>(order.front() >> 32),
                      static_cast<std::uint32_t>(order.back() >> 32)}});
    sorted_size_ += chunk_.size();
    chunk_.clear();
    return true;
}

} // namespace nethist
