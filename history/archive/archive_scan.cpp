// Implementation details: the workers take segments in turn from one counter, so the segments
// being read at any time are next to one another, and a worker waits at the end of its segment
// only for the few taken just before it. A worker reads its segment in blocks of
// block_records slots (60 KiB) and the context around them into a buffer of its own, through
// platform::read_at, so that the threads share the one open (and locked) stream without moving
// it; each block's records are found where they stand (record_places) and its tally joins the
// segment's, and the segments' join in their order.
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

// What one thread reading the stream holds between blocks. The bytes held are those of the slots
// not yet done and the context before them; a slot is done once the context after it is held, or
// at the end.
struct stream_state {
    std::vector<char> held;
    std::uint64_t held_from = 0; // the file's byte held first
    std::uint64_t next_slot = 0;
    std::uint64_t segment_stop = 0; // the slot after the segment being read
    std::optional<place_tally> segment;
    bool begun = false; // the segment has slots
    place_tally all;
};

// Finds the records of the slots before `ready` (of every slot held, once `ended`), ending each
// segment they complete.
void find_ready(stream_state& s, std::uint64_t ready, bool ended, std::size_t segment_slots,
                const placed_work& work, const segment_end& segment_done,
                const segment_after& after_done) {
    const std::uint64_t have = s.held_from + s.held.size();
    const std::uint64_t size = ended ? have : UINT64_MAX;
    const auto hand_out = [&](std::span<const char> records, std::uint64_t at) {
        work(0, records, at);
    };
    while (s.next_slot < ready || ended) {
        const std::uint64_t to = std::min(ready, s.segment_stop);
        const bool slots = to > s.next_slot;
        place_tally part = place_tally::find(s.held, s.held_from, s.next_slot, to, size, hand_out);
        if (s.segment) {
            s.segment->join(part);
        } else {
            s.segment.emplace(std::move(part));
        }
        s.begun = s.begun || slots;
        s.next_slot = to;
        const bool last = ended && s.next_slot == ready;
        if (s.next_slot == s.segment_stop || last) {
            s.all.join(*s.segment);
            s.segment.reset();
            if (s.begun) {
                const std::uint64_t last_slot =
                    ended ? std::min(s.segment_stop, slot_count(have)) : s.segment_stop;
                const std::uint64_t done = std::min(last_slot * record_size, have);
                (void)segment_done(0, done); // goes on
                if (after_done) {
                    after_done(0, done);
                }
            }
            s.begun = false;
            s.segment_stop += segment_slots;
        }
        if (last) {
            break;
        }
    }
}

// Lets go of the bytes held before the context of the next slot.
void drop_done(stream_state& s) {
    const std::uint64_t from = s.next_slot * record_size;
    const std::uint64_t keep =
        std::max<std::uint64_t>(s.held_from, from > place_context ? from - place_context : 0);
    s.held.erase(s.held.begin(), s.held.begin() + static_cast<std::ptrdiff_t>(keep - s.held_from));
    s.held_from = keep;
}

// One thread reads the stream to its end.
scan_result scan_stream(archive_reader& reader, std::size_t segment_slots, const placed_work& work,
                        const segment_end& segment_done, const segment_after& after_done) {
    stream_state s;
    s.segment_stop = segment_slots;
    for (bool ended = false; !ended;) {
        const std::span<const char> block = reader.next_block();
        ended = block.empty();
        if (ended && reader.failed()) {
            return {false, 0, reader.cut(), {}, 0, reader.reason()};
        }
        const std::span<const char> bytes = ended ? reader.torn_tail() : block;
        s.held.insert(s.held.end(), bytes.begin(), bytes.end());
        const std::uint64_t have = s.held_from + s.held.size();
        const std::uint64_t ready = ended                   ? slot_count(have)
                                    : have >= place_context ? (have - place_context) / record_size
                                                            : 0;
        find_ready(s, ready, ended, segment_slots, work, segment_done, after_done);
        drop_done(s);
    }
    const record_places places = s.all.whole_file();
    return {true,
            static_cast<std::size_t>(places.torn_bytes),
            false,
            places,
            s.held_from + s.held.size(),
            {}};
}

struct shared_scan {
    shared_scan(std::FILE* file_, std::uint64_t size_, std::size_t segment_slots_,
                const placed_work& work_, const segment_end& segment_done_,
                const segment_after& after_done_)
        : file(file_), size(size_), slots(slot_count(size_)),
          segments((slots + segment_slots_ - 1) / segment_slots_), segment_slots(segment_slots_),
          work(work_), segment_done(segment_done_), after_done(after_done_) {}

    std::FILE* file;
    std::uint64_t size;
    std::uint64_t slots;
    std::uint64_t segments;
    std::size_t segment_slots;
    const placed_work& work;
    const segment_end& segment_done;
    const segment_after& after_done;

    std::atomic<std::uint64_t> next_segment{0};
    std::atomic<unsigned> worker_limit{every_worker}; // as the last segment_done gave it
    std::atomic<bool> failed{false};
    std::atomic<bool> cut{false}; // the file ended before the size it had when it was opened
    std::mutex reason_lock;
    platform::system_error reason; // of the first read that failed
    // The two turns of the segments' ends (archive_scan.h): the lock guards the counters only.
    std::mutex turn_lock;
    std::condition_variable turn_changed;
    std::atomic<std::uint64_t> turn{0};       // the segment whose segment_done comes next
    std::atomic<std::uint64_t> after_turn{0}; // the segment whose after_done comes next
    place_tally places;                       // of the segments done, joined in their order
};

// Reads the bytes of slots [first, end) and the context around them into `buffer`; the file's
// byte where they begin, or nothing after a read error or where the file was cut.
std::optional<std::uint64_t> read_slots(shared_scan& scan, std::uint64_t first, std::uint64_t end,
                                        std::vector<char>& buffer) {
    const std::uint64_t from =
        first * record_size > place_context ? first * record_size - place_context : 0;
    const std::uint64_t to = std::min(end * record_size + place_context, scan.size);
    buffer.resize(static_cast<std::size_t>(to - from));
    platform::clear_system_error();
    const std::optional<std::size_t> got =
        platform::read_at(scan.file, from, buffer.data(), buffer.size());
    if (!got) {
        const platform::system_error reason = platform::last_system_error();
        const std::lock_guard<std::mutex> lock(scan.reason_lock);
        if (!scan.reason.known()) {
            scan.reason = reason;
        }
    }
    if (!got || *got < buffer.size()) {
        // After a read error, or where the file is shorter than when it was opened (cut while
        // it is read), what was read is no whole archive, and no segment is done any more.
        scan.cut = got.has_value();
        scan.failed = true;
        return std::nullopt;
    }
    return from;
}

// Hands the records of a segment to the work, block by block; gives what stands where in it.
place_tally read_segment(shared_scan& scan, unsigned worker, std::uint64_t segment,
                         std::vector<char>& buffer) {
    std::optional<place_tally> tally;
    const std::uint64_t first = segment * scan.segment_slots;
    const std::uint64_t last = std::min(first + scan.segment_slots, scan.slots);
    const auto hand_out = [&](std::span<const char> records, std::uint64_t at) {
        scan.work(worker, records, at);
    };
    for (std::uint64_t at = first; at < last && !scan.failed;) {
        const std::uint64_t end = std::min<std::uint64_t>(last, at + block_records);
        const std::optional<std::uint64_t> from = read_slots(scan, at, end, buffer);
        if (!from) {
            break;
        }
        place_tally part = place_tally::find(buffer, *from, at, end, scan.size, hand_out);
        if (tally) {
            tally->join(part);
        } else {
            tally.emplace(std::move(part));
        }
        at = end;
    }
    return tally.value_or(place_tally{});
}

// Waits until `turn` is the segment's. The turn mostly comes within microseconds, sooner than a
// sleeping thread wakes up: the worker first gives its processor away a few times, then sleeps.
void wait_turn(shared_scan& scan, const std::atomic<std::uint64_t>& turn, std::uint64_t segment) {
    for (int tries = 0; tries < 1000 && turn != segment; ++tries) {
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(scan.turn_lock);
    scan.turn_changed.wait(lock, [&] { return turn == segment; });
}

// Gives `turn` to the next segment.
void pass_turn(shared_scan& scan, std::atomic<std::uint64_t>& turn) {
    {
        const std::lock_guard<std::mutex> lock(scan.turn_lock);
        ++turn;
    }
    scan.turn_changed.notify_all();
}

// Ends the segment in its two turns, unless a read failed: the segment's places and
// segment_done, then after_done, neither under the lock (the turn alone makes each the only one
// running).
void end_segment(shared_scan& scan, unsigned worker, std::uint64_t segment,
                 const place_tally& places) {
    wait_turn(scan, scan.turn, segment);
    const bool done = !scan.failed;
    const std::uint64_t last = std::min((segment + 1) * scan.segment_slots, scan.slots);
    const std::uint64_t bytes_done = std::min(last * record_size, scan.size);
    if (done) {
        scan.places.join(places);
        scan.worker_limit = scan.segment_done(worker, bytes_done);
    }
    pass_turn(scan, scan.turn);
    wait_turn(scan, scan.after_turn, segment);
    if (done && scan.after_done) {
        scan.after_done(worker, bytes_done);
    }
    pass_turn(scan, scan.after_turn);
}

// Reads segments for as long as there are any left, or only one.
void read_segments(shared_scan& scan, unsigned worker, bool only_one) {
    std::vector<char> buffer(block_records * record_size);
    for (bool more = true; more; more = !only_one) {
        if (worker != 0 && worker >= scan.worker_limit) {
            return; // the others read the rest
        }
        const std::uint64_t segment = scan.next_segment.fetch_add(1);
        if (segment >= scan.segments) {
            return;
        }
        // After a read error a segment taken still comes to its turns, without being read or
        // done: a worker that took the next one may already wait for them. Then no segment is
        // taken any more.
        end_segment(scan, worker, segment, read_segment(scan, worker, segment, buffer));
        if (scan.failed) {
            return;
        }
    }
}

} // namespace

scan_result scan_archive(std::FILE* file, archive_reader& stream, const scan_plan& plan,
                         const block_work& work, const segment_end& segment_done,
                         const segment_after& after_done) {
    return scan_placed(
        file, stream, plan,
        [&](unsigned worker, std::span<const char> records, std::uint64_t) {
            work(worker, records);
        },
        segment_done, after_done);
}

scan_result scan_placed(std::FILE* file, archive_reader& stream, const scan_plan& plan,
                        const placed_work& work, const segment_end& segment_done,
                        const segment_after& after_done) {
    const std::size_t segment_records = std::max<std::size_t>(plan.segment_records, 1);
    if (!plan.size) {
        return scan_stream(stream, segment_records, work, segment_done, after_done);
    }
    shared_scan scan(file, *plan.size, segment_records, work, segment_done, after_done);
    if (scan.slots == 0) {
        // Too short for a record: the bytes are tallied all the same, as a torn tail.
        std::vector<char> buffer;
        const std::optional<std::uint64_t> from = read_slots(scan, 0, 0, buffer);
        if (!from) {
            return {false, 0, scan.cut, {}, 0, scan.reason};
        }
        scan.places = place_tally::find(buffer, 0, 0, 0, scan.size,
                                        [](std::span<const char>, std::uint64_t) {});
    }
    // The first segment is read, and ended, before the others are begun (archive_scan.h).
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
        return {false, 0, scan.cut, {}, 0, scan.reason};
    }
    const record_places places = scan.places.whole_file();
    return {true, static_cast<std::size_t>(places.torn_bytes), false, places, scan.size, {}};
}

unsigned processor_count() {
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace nethist
