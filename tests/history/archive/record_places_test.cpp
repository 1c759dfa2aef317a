#include "archive/record_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records.h"

namespace nethist {
namespace {

// An archive from a pattern, a record (numbered by its node) for each character:
//   "."  a record as netcollect writes it
//   "h"  one that lost its byte 5 (in the network name)   "H"  one with a byte added there
//   "t"  one that lost its byte 45 (kilobytes received)   "T"  one with a byte added there
//   "s"  one whose stamp is damaged ("94x03x14")          "0"  sixty NUL bytes
//   "n"  seven NUL bytes                                  "m"  one of a month 13 (no record)
//   "p"  one whose name holds "/" and ":" where a stamp's stand one byte off ("x/ab/cdef:gh:i")
//   "q"  the same, lost its byte 5                        "k"  one with a stamp in its kilobytes
//   "z"  one whose last byte is NUL (no record)
std::string archive_of(const std::string& pattern) {
    std::string bytes;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        history_test::record r;
        r.node = std::to_string(10000 + i);
        if (pattern[i] == 's') {
            r.date = "94x03x14";
        }
        if (pattern[i] == 'm') {
            r.date = "94/13/14";
        }
        if (pattern[i] == 'p' || pattern[i] == 'q') {
            r.network = "x/ab/cdef:gh:i";
        }
        if (pattern[i] == 'k') {
            r.sent = "99/12/3";
            r.received = "123:59:";
            r.cps = "59 .";
        }
        if (pattern[i] == 'z') {
            r.minutes = std::string(" 5.\0", 4);
        }
        std::string record = r.bytes();
        switch (pattern[i]) {
        case 'h':
        case 'q':
            record.erase(5, 1);
            break;
        case 'H':
            record.insert(5, "#");
            break;
        case 't':
            record.erase(45, 1);
            break;
        case 'T':
            record.insert(45, "#");
            break;
        case '0':
            record.assign(60, '\0');
            break;
        case 'n':
            record.assign(7, '\0');
            break;
        default:
            break;
        }
        bytes += record;
    }
    return bytes;
}

struct found {
    std::string read; // the nodes of the records read, as pattern positions
    record_places places;
};

// The records of the archive read in stretches cut at `cuts` (slots), each from the bytes
// around it only, and the tallies joined in order, as the threads of a scan do.
found read_in_stretches(const std::string& bytes, std::vector<std::uint64_t> cuts) {
    const std::uint64_t slots = slot_count(bytes.size());
    std::erase_if(cuts, [&](std::uint64_t cut) { return cut == 0 || cut >= slots; });
    cuts.push_back(slots);
    found out;
    place_tally whole;
    std::uint64_t first = 0;
    for (const std::uint64_t cut : cuts) {
        const std::uint64_t end = std::min(cut, slots);
        const std::uint64_t from = first * 60 > place_context ? first * 60 - place_context : 0;
        const std::uint64_t to = std::min<std::uint64_t>(end * 60 + place_context, bytes.size());
        const std::span<const char> held(bytes.data() + from, to - from);
        whole.join(place_tally::find(held, from, first, end, bytes.size(),
                                     [&](std::span<const char> records, std::uint64_t) {
                                         EXPECT_EQ(records.size() % 60, 0u);
                                         for (std::size_t at = 0; at < records.size(); at += 60) {
                                             const std::string node(records.data() + at + 15, 5);
                                             out.read += std::to_string(std::stoi(node) - 10000);
                                             out.read += ' ';
                                         }
                                     }));
        first = end;
    }
    out.places = whole.whole_file();
    return out;
}

std::string numbers(const std::string& pattern, const std::string& left_out) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (left_out.find(static_cast<char>('0' + i)) == std::string::npos) {
            out += std::to_string(i) + ' ';
        }
    }
    return out;
}

TEST(RecordPlaces, ALostOrAddedByteCostsTheRecordItHitAndTheRestIsReadWhereItStands) {
    const struct {
        std::string pattern;
        std::string left_out; // pattern positions (one digit each) of the records not read
        std::vector<record_shift> shifts;
        std::vector<byte_run> zero_runs;
        std::vector<byte_run> shapeless;
        std::uint64_t torn;
    } cases[] = {
        {"......", "", {}, {}, {}, 0},
        {"..h...", "2", {{120, 59, -1, 3}}, {}, {}, 0},
        {"..t...", "2", {{120, 59, -1, 3}}, {}, {}, 0},
        {"..H...", "2", {{120, 61, 1, 3}}, {}, {}, 0},
        {"..T...", "2", {{120, 61, 1, 3}}, {}, {}, 0},
        {"h.....", "0", {{0, 59, -1, 5}}, {}, {}, 0},
        {".....h", "5", {}, {}, {}, 59},
        {"..h..t..", "25", {{120, 59, -1, 2}, {299, 59, -1, 2}}, {}, {}, 0},
        {".h.H.", "13", {{60, 59, -1, 1}, {179, 61, 1, 1}}, {}, {}, 0},
        {"..s.s", "24", {}, {}, {{120, 60}, {240, 60}}, 0},
        {"..00..", "23", {}, {{120, 120}}, {}, 0},
        {"..n...", "2", {}, {{120, 7}}, {}, 0},
        {"...000", "345", {}, {{180, 180}}, {}, 0},
        {"..h0s.", "234", {{120, 179, -1, 1}}, {}, {}, 0}, // one stretch left out
        // Only a stamp that is a date and a time makes a record, and of two places the one
        // nearer the slot's place wins.
        {"..m..", "2", {}, {}, {{120, 60}}, 0},
        {"..z..", "2", {}, {}, {{120, 60}}, 0},
        {"ppppqpppp", "4", {{240, 59, -1, 4}}, {}, {}, 0},
        {"qpppp", "0", {{0, 59, -1, 4}}, {}, {}, 0},
        {".k.kh.k.", "4", {{240, 59, -1, 3}}, {}, {}, 0},
        {".kkh", "3", {}, {}, {}, 59},
    };
    for (const auto& c : cases) {
        const std::string bytes = archive_of(c.pattern);
        const std::uint64_t slots = slot_count(bytes.size());
        for (std::uint64_t step = 1; step <= slots + 1; ++step) {
            std::vector<std::uint64_t> cuts;
            for (std::uint64_t cut = step; cut < slots; cut += step) {
                cuts.push_back(cut);
            }
            SCOPED_TRACE(c.pattern + ", cut every " + std::to_string(step) + " slots");
            const found f = read_in_stretches(bytes, cuts);
            EXPECT_EQ(f.read, numbers(c.pattern, c.left_out));
            std::vector<record_shift> shifts = f.places.shifts.first;
            ASSERT_EQ(shifts.size(), c.shifts.size());
            for (std::size_t i = 0; i < shifts.size(); ++i) {
                EXPECT_EQ(shifts[i].offset, c.shifts[i].offset) << i;
                EXPECT_EQ(shifts[i].left_out, c.shifts[i].left_out) << i;
                EXPECT_EQ(shifts[i].shift, c.shifts[i].shift) << i;
                EXPECT_EQ(shifts[i].records, c.shifts[i].records) << i;
            }
            const auto runs_equal = [](const std::vector<byte_run>& a,
                                       const std::vector<byte_run>& b) {
                return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                                  [](const byte_run& x, const byte_run& y) {
                                      return x.offset == y.offset && x.bytes == y.bytes;
                                  });
            };
            EXPECT_TRUE(runs_equal(f.places.zero_runs.first, c.zero_runs));
            EXPECT_TRUE(runs_equal(f.places.shapeless_runs.first, c.shapeless));
            EXPECT_EQ(f.places.torn_bytes, c.torn);
            EXPECT_EQ(f.places.records + c.left_out.size(), c.pattern.size());
        }
    }
}

// Of many findings the first five are listed in file order and all are counted, however the
// file is cut.
TEST(RecordPlaces, TheFirstFiveListedAndAllCounted) {
    const std::string bytes = archive_of(".s.s.s.s.s.s.s.h.h.");
    for (const std::vector<std::uint64_t>& cuts :
         std::vector<std::vector<std::uint64_t>>{{}, {4}, {3, 8, 9}, {1, 2, 3, 4, 5, 6, 7}}) {
        const record_places places = read_in_stretches(bytes, cuts).places;
        EXPECT_EQ(places.shapeless_runs.count, 7u);
        EXPECT_EQ(places.shapeless_records, 7u);
        ASSERT_EQ(places.shapeless_runs.first.size(), 5u);
        EXPECT_EQ(places.shapeless_runs.first[4].offset, 9u * 60);
        EXPECT_EQ(places.shifts.count, 2u);
        EXPECT_EQ(places.shift_bytes, 2u * 59);
        EXPECT_EQ(places.records, 19u - 9u);
    }
}

// Nothing but NUL bytes, or too few bytes for a record.
TEST(RecordPlaces, FilesWithoutRecords) {
    const struct {
        std::string bytes;
        std::uint64_t zero;
        std::uint64_t torn;
        std::uint64_t shapeless;
    } cases[] = {
        {"", 0, 0, 0},
        {std::string(700, '\0'), 700, 0, 0},
        {"abc", 0, 3, 0},
        {std::string(130, 'x'), 0, 10, 2},
        {std::string(70, 'x') + std::string(50, '\0'), 50, 10, 1},
    };
    for (const auto& c : cases) {
        const record_places places = read_in_stretches(c.bytes, {1}).places;
        EXPECT_EQ(places.records, 0u);
        EXPECT_EQ(places.zero_bytes, c.zero);
        EXPECT_EQ(places.torn_bytes, c.torn);
        EXPECT_EQ(places.shapeless_records, c.shapeless);
    }
}

} // namespace
} // namespace nethist
