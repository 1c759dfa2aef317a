// Implementation details: the runs are merged through a heap of (key, run), the runs numbered in
// the order read, so that the records of a second come in the order read; a run goes on without
// the heap for as long as its records come first. The records of one second are compared for
// doubles among themselves only: a few of them one by one, many (a second an attacker filled) by
// sorting their bytes, so that no second turns the run quadratic.
#include "output/archive_output.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <vector>

#include "record_layout.h"

namespace nethist {

namespace {

constexpr std::size_t record_size = record_layout::record_size;
// Records of one second compared one by one up to this many; sorted by their bytes beyond.
constexpr std::size_t few_in_a_second = 16;
// The buffers of the runs merged: 2 MiB in all, each 16 to 1092 records.
constexpr std::size_t merge_budget = std::size_t{2} << 20;
constexpr std::size_t least_buffer = record_size * 16;
constexpr std::size_t most_buffer = record_size * 1092;

// The records of one second, numbered in the order read: which of them are doubles.
void doubles_of(std::size_t count, const char* bytes, std::vector<bool>& twice) {
    twice.assign(count, false);
    const auto at = [&](std::size_t i) { return bytes + i * record_size; };
    const auto same = [&](std::size_t a, std::size_t b) {
        return std::memcmp(at(a), at(b), record_size) == 0;
    };
    if (count <= few_in_a_second) {
        for (std::size_t i = 1; i < count; ++i) {
            for (std::size_t j = 0; j < i && !twice[i]; ++j) {
                twice[i] = !twice[j] && same(i, j);
            }
        }
        return;
    }
    std::vector<std::size_t> by_bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        by_bytes[i] = i;
    }
    std::sort(by_bytes.begin(), by_bytes.end(), [&](std::size_t a, std::size_t b) {
        const int order = std::memcmp(at(a), at(b), record_size);
        return order != 0 ? order < 0 : a < b;
    });
    for (std::size_t i = 1; i < count; ++i) {
        twice[by_bytes[i]] = same(by_bytes[i], by_bytes[i - 1]);
    }
}

// Writes records in key order, those of a second once each, in blocks of 64 KiB.
class second_writer {
  public:
    second_writer(std::FILE* out, archive_written& result) : out_(out), result_(result) {
        block_.reserve(write_block + record_size);
    }

    bool add(const char* record, std::uint32_t key) {
        if (!group_.empty() && key != key_ && !end_second()) {
            return false;
        }
        key_ = key;
        group_.insert(group_.end(), record, record + record_size);
        return true;
    }

    // Writes what is held; false when the stream failed.
    bool finish() {
        return end_second() && write_block_out();
    }

  private:
    static constexpr std::size_t write_block = std::size_t{64} << 10;

    bool end_second() {
        const std::size_t count = group_.size() / record_size;
        doubles_of(count, group_.data(), twice_);
        for (std::size_t i = 0; i < count; ++i) {
            if (twice_[i]) {
                ++result_.doubles;
                continue;
            }
            block_.insert(block_.end(),
                          group_.begin() + static_cast<std::ptrdiff_t>(i * record_size),
                          group_.begin() + static_cast<std::ptrdiff_t>((i + 1) * record_size));
            ++result_.records;
            if (block_.size() >= write_block && !write_block_out()) {
                return false;
            }
        }
        group_.clear();
        return true;
    }

    bool write_block_out() {
        const bool written = std::fwrite(block_.data(), 1, block_.size(), out_) == block_.size();
        block_.clear();
        result_.ok = result_.ok && written;
        return written;
    }

    std::FILE* out_;
    archive_written& result_;
    std::uint32_t key_ = 0;
    std::vector<char> group_;
    std::vector<bool> twice_;
    std::vector<char> block_;
};

// One run read again, its selected records one after another.
class run_reader {
  public:
    run_reader(const archive_runs::placed_run& placed, const archive_runs::file_source& source,
               std::size_t buffer_bytes)
        : source_(source), file_(placed.file), at_(placed.run.from), to_(placed.run.to),
          buffer_(buffer_bytes) {}

    // Moves to the next selected record; false at the end, or when the file could not be read
    // (`unread` then says why).
    bool next(std::optional<read_trouble>& unread) {
        for (;;) {
            if (pos_ == held_) {
                if (at_ == to_) {
                    return false;
                }
                held_ =
                    static_cast<std::size_t>(std::min<std::uint64_t>(to_ - at_, buffer_.size()));
                read_trouble trouble{file_, false, {}};
                if (!read_again(source_.file, at_, buffer_.data(), held_, trouble.cut,
                                trouble.reason)) {
                    unread = trouble;
                    return false;
                }
                at_ += held_;
                pos_ = 0;
            }
            record_ = buffer_.data() + pos_;
            pos_ += record_size;
            if (source_.takes(record_)) {
                return true;
            }
        }
    }
    const char* record() const {
        return record_;
    }

  private:
    const archive_runs::file_source& source_;
    std::uint32_t file_;
    std::uint64_t at_;
    std::uint64_t to_;
    std::vector<char> buffer_;
    std::size_t held_ = 0;
    std::size_t pos_ = 0;
    const char* record_ = nullptr;
};

std::size_t buffer_for(std::size_t runs) {
    const std::size_t share = merge_budget / std::max<std::size_t>(runs, 1);
    return std::clamp(share, least_buffer, most_buffer) / record_size * record_size;
}

void write_merged(const archive_runs& runs, second_writer& writer, archive_written& result) {
    const std::size_t buffer = buffer_for(runs.runs().size());
    std::vector<run_reader> readers;
    readers.reserve(runs.runs().size());
    // (key, run) of each run's next record: the least first.
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> next;
    const auto place_of = [&](std::size_t run) {
        return (std::uint64_t{record_key(readers[run].record())} << 32) | run;
    };
    for (const archive_runs::placed_run& run : runs.runs()) {
        readers.emplace_back(run, runs.source(run.file), buffer);
        if (readers.back().next(result.unread)) {
            next.push(place_of(readers.size() - 1));
        } else if (result.unread) {
            result.ok = false;
            return;
        }
    }
    while (!next.empty()) {
        std::uint64_t place = next.top();
        next.pop();
        const std::size_t run = place & UINT32_MAX;
        // The run goes on for as long as its records come before every other run's.
        for (;;) {
            if (!writer.add(readers[run].record(), static_cast<std::uint32_t>(place >> 32))) {
                result.ok = false;
                return;
            }
            if (!readers[run].next(result.unread)) {
                if (result.unread) {
                    result.ok = false;
                    return;
                }
                break; // the run is written
            }
            place = place_of(run);
            if (!next.empty() && next.top() < place) {
                next.push(place);
                break;
            }
        }
    }
    result.ok = writer.finish();
}

} // namespace

archive_written write_archive_records(archive_runs& runs, std::FILE* out) {
    archive_written result;
    if (!runs.finish()) {
        result.ok = false;
        result.unread = runs.trouble();
        return result;
    }
    second_writer writer(out, result);
    write_merged(runs, writer, result);
    return result;
}

} // namespace nethist
