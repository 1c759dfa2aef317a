// Implementation details: the workers take segments in turn from one counter, so the segments
// being read at any time are next to one another, and a worker waits at the end of its segment
// only for the few taken just before it. A worker reads its segment in blocks of
// block_records records (60 KiB) into a buffer of its own, through platform::read_at, so
// that the threads share the one open (and locked) stream without moving it.
#include "archive/archive_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform.h"
#include "record_layout.h"

namespace nethist {

namespace {

constexpr std::size_t record_size = record_layout::record_size;
constexpr std::size_t block_records = 1024;

// One thread reads the stream to its end; the blocks are cut where segments end.
scan_result scan_stream(archive_reader& reader, std::size_t segment_records, const block_work& work,
                        const segment_end& segment_done) {
    std::size_t left_in_segment = segment_records;
    std::uintmax_t done = 0;
    bool begun = false;
    lost_place_tally lost;
    while (true) {
        std::span<const char> block = reader.next_block();
        if (block.empty()) {
            break;
        }
        while (!block.empty()) {
            const std::size_t records = std::min(block.size() / record_size, left_in_segment);
            work(0, block.first(records * record_size));
            lost.add(block.first(records * record_size), done);
            begun = true;
            block = block.subspan(records * record_size);
            done += records * record_size;
            left_in_segment -= records;
            if (left_in_segment == 0) {
                (void)segment_done(0, done); // one worker: it goes on
                left_in_segment = segment_records;
                begun = false;
            }
        }
    }
    if (reader.failed()) {
        return {false, 0, reader.cut(), {}};
    }
    if (begun) {
        (void)segment_done(0, done);
    }
    return {true, reader.torn_bytes(), false, lost.found()};
}

struct shared_scan {
    shared_scan(std::FILE* file_, std::uint64_t records_, std::size_t segment_records_,
                const block_work& work_, const segment_end& segment_done_)
        : file(file_), records(records_),
          segments((records_ + segment_records_ - 1) / segment_records_),
          segment_records(segment_records_), work(work_), segment_done(segment_done_) {}

    std::FILE* file;
    std::uint64_t records;
    std::uint64_t segments;
    std::size_t segment_records;
    const block_work& work;
    const segment_end& segment_done;

    std::atomic<std::uint64_t> next_segment{0};
    std::atomic<unsigned> worker_limit{every_worker}; // as the last segment_done gave it
    std::atomic<bool> failed{false};
    std::atomic<bool> cut{false}; // the file ended before the size it had when it was opened
    std::mutex turn_lock;
    std::condition_variable turn_changed;
    std::atomic<std::uint64_t> turn{0}; // the segment whose segment_done comes next
    lost_place_tally lost;              // of the segments done, joined in their order
};

// Hands the records of a segment to the work, block by block; gives where records lost their
// place in it.
lost_place_tally read_segment(shared_scan& scan, unsigned worker, std::uint64_t segment,
                              std::vector<char>& buffer) {
    lost_place_tally lost;
    const std::uint64_t first = segment * scan.segment_records;
    const std::uint64_t last = std::min(first + scan.segment_records, scan.records);
    for (std::uint64_t at = first; at < last && !scan.failed;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(last - at, block_records));
        const std::uint64_t offset = at * record_size;
        const std::optional<std::size_t> got =
            platform::read_at(scan.file, offset, buffer.data(), want * record_size);
        if (!got) {
            scan.failed = true;
            break;
        }
        const std::size_t whole = *got / record_size;
        if (whole > 0) {
            const std::span<const char> records(buffer.data(), whole * record_size);
            scan.work(worker, records);
            lost.add(records, offset);
        }
        if (whole < want) {
            // The file is shorter than when it was opened: cut while it is read. What was
            // read is no whole archive, and no segment is done any more, this one neither.
            scan.cut = true;
            scan.failed = true;
            break;
        }
        at += whole;
    }
    return lost;
}

// Waits for the segment's turn and does it, unless a read failed.
void end_segment(shared_scan& scan, unsigned worker, std::uint64_t segment,
                 const lost_place_tally& lost) {
    // The turn mostly comes within microseconds, sooner than a sleeping thread wakes up: the
    // worker first gives its processor away a few times, then sleeps.
    for (int tries = 0; tries < 1000 && scan.turn != segment; ++tries) {
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(scan.turn_lock);
    scan.turn_changed.wait(lock, [&] { return scan.turn == segment; });
    if (!scan.failed) {
        scan.lost.join(lost);
        const std::uint64_t last = std::min((segment + 1) * scan.segment_records, scan.records);
        scan.worker_limit = scan.segment_done(worker, last * record_size);
    }
    ++scan.turn;
    lock.unlock();
    scan.turn_changed.notify_all();
}

// Reads segments for as long as there are any left, or only one.
void read_segments(shared_scan& scan, unsigned worker, bool only_one) {
    std::vector<char> buffer(block_records * record_size);
    for (bool more = true; more; more = !only_one) {
        if (worker != 0 && worker >= scan.worker_limit) {
            return; // the others read the rest
        }
        // After a read error no segment is taken any more; the ones taken before still come to
        // their turn, without being done.
        const std::uint64_t segment = scan.next_segment.fetch_add(1);
        if (segment >= scan.segments || scan.failed) {
            return;
        }
        end_segment(scan, worker, segment, read_segment(scan, worker, segment, buffer));
    }
}

} // namespace

scan_result scan_archive(std::FILE* file, archive_reader& stream, const scan_plan& plan,
                         const block_work& work, const segment_end& segment_done) {
    const std::size_t segment_records = std::max<std::size_t>(plan.segment_records, 1);
    if (!plan.size) {
        return scan_stream(stream, segment_records, work, segment_done);
    }
    const std::uint64_t records = *plan.size / record_size;
    shared_scan scan(file, records, segment_records, work, segment_done);
    // The first segment is read before the others are begun: what a worker learns from it (the
    // nodes of a summary, which are nearly all there) the others then find and need not keep.
    read_segments(scan, 0, true);
    const std::uint64_t most = std::min<std::uint64_t>(std::max<std::uint64_t>(scan.segments, 1),
                                                       std::max(scan.worker_limit.load(), 1u));
    const auto threads = static_cast<unsigned>(std::clamp<std::uint64_t>(plan.threads, 1, most));
    std::vector<std::thread> helpers;
    for (unsigned worker = 1; worker < threads; ++worker) {
        try {
            helpers.emplace_back(read_segments, std::ref(scan), worker, false);
        } catch (const std::system_error&) {
            break; // the threads already started, and this one, read every segment all the same
        }
    }
    read_segments(scan, 0, false);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (scan.failed) {
        return {false, 0, scan.cut, {}};
    }
    return {true, static_cast<std::size_t>(*plan.size % record_size), false, scan.lost.found()};
}

unsigned processor_count() {
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace nethist
