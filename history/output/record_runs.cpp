// Implementation details: a worker notes, for its segment, where the records handed to it begin
// (the lead), whether they all followed one another (no damage between them), and its runs; the
// runs of a segment join those of the file in file order, the segment's first run going on from
// the file's last where the records between them followed one another and the keys allow it.
#include "output/record_runs.h"

#include <algorithm>

#include "record_layout.h"

namespace nethist {

namespace {

constexpr std::size_t record_size = record_layout::record_size;
// Bytes of a run read at a time while its records are taken to be held one by one: 60 KiB.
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
            ++runs_.back().records;
            continue;
        }
        runs_.push_back({from, from + record_size, key, key, 1});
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
    const segment_runs s = std::move(segment);
    segment = segment_runs{};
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
    if (tail_open_ && follows && s.first_leads_ && !runs_.empty() &&
        runs_.back().run.last_key <= s.runs_.front().first_key) {
        runs_.back().run.to = s.runs_.front().to;
        runs_.back().run.last_key = s.runs_.front().last_key;
        runs_.back().run.records += s.runs_.front().records;
        records_ += s.runs_.front().records;
        first = 1;
    }
    tail_open_ = s.last_open_;
    for (std::size_t i = first; i < s.runs_.size(); ++i) {
        add_run(s.runs_[i]);
    }
    if (one_by_one_) {
        for (std::size_t i = first; i < s.runs_.size(); ++i) {
            if (!hold(static_cast<std::uint32_t>(files_.size() - 1), s.runs_[i])) {
                return false;
            }
        }
        return true;
    }
    // Too many runs to note: every record so far is held one by one, and the records of the
    // segments after it as they come.
    return runs_.size() <= most_runs_ || hold_all();
}

bool archive_runs::choose_the_cheaper() {
    const std::uint64_t buffers = std::uint64_t{runs_.size()} * run_cost_;
    return one_by_one_ || buffers <= records_ * sizeof(held_record) || hold_all();
}

bool archive_runs::hold_all() {
    one_by_one_ = true;
    const std::vector<placed_run> all = std::move(runs_);
    runs_.clear();
    runs_.shrink_to_fit();
    for (const placed_run& run : all) {
        if (!hold(run.file, run.run)) {
            return false;
        }
    }
    return true;
}

void archive_runs::add_run(const record_run& run) {
    if (!one_by_one_) {
        runs_.push_back({static_cast<std::uint32_t>(files_.size() - 1), run});
        records_ += run.records;
    }
}

bool archive_runs::hold(std::uint32_t file, const record_run& run) {
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(run.to - run.from, hold_block)));
    const file_source& source = files_[file];
    for (std::uint64_t at = run.from; at < run.to;) {
        const auto size =
            static_cast<std::size_t>(std::min<std::uint64_t>(run.to - at, hold_block));
        read_trouble trouble{file, false, {}};
        if (!read_again(source.file, at, buffer.data(), size, trouble.cut, trouble.reason)) {
            trouble_ = trouble;
            return false;
        }
        for (std::size_t i = 0; i < size; i += record_size) {
            if (source.takes(buffer.data() + i)) {
                held_.push_back(
                    {(std::uint64_t{record_key(buffer.data() + i)} << 32) | file, at + i});
            }
        }
        at += size;
    }
    return true;
}

} // namespace nethist
