// Tests of the archive written anew: the runs noted as a scan hands records over, segment by
// segment, and the records written in key order, each once, against a plain sort of the same
// records, for orders that take each way: one run, runs merged, runs too many (the records sorted
// in chunks), selection, damage between records, doubles within a second across runs and files.
#include "output/archive_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "records.h"
#include "temp_file.h"

namespace {

using nethist::archive_runs;
constexpr std::size_t record_size = 60;

// A call at 12:00:00 plus `second` seconds of 14 March 1994, from `node`.
std::string at(unsigned second, const char* node = "00417") {
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 12 + second / 3600, second / 60 % 60,
                  second % 60);
    return history_test::call_at("Corvanet", node, "94/03/14", time).bytes();
}

std::string joined(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records) {
        bytes += r;
    }
    return bytes;
}

struct closer {
    void operator()(std::FILE* f) const {
        std::fclose(f);
    }
};
using file_ptr = std::unique_ptr<std::FILE, closer>;

file_ptr file_of(const std::string& bytes) {
    file_ptr file(std::tmpfile());
    EXPECT_TRUE(file);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    EXPECT_EQ(std::fflush(file.get()), 0);
    return file;
}

// One archive file as a scan reads it: the records of `left_out` are damage, never handed over.
struct archive_case {
    std::vector<std::string> records;
    std::set<std::size_t> left_out;
};

bool selected(const char* record, bool only_417) {
    return !only_417 || std::string(record + 15, 5) == "00417";
}

// The records handed over segment by segment of `segment` records, in blocks of two records at
// most, and written.
std::string written(const std::vector<archive_case>& files, std::size_t segment, bool only_417,
                    archive_runs& runs) {
    std::vector<file_ptr> open;
    const nethist::record_test takes = [&](const char* r) { return selected(r, only_417); };
    for (const archive_case& file : files) {
        const std::string bytes = joined(file.records);
        open.push_back(file_of(bytes));
        runs.begin_file(open.back().get(), takes);
        for (std::size_t first = 0; first < file.records.size(); first += segment) {
            nethist::segment_runs part;
            const std::size_t end = std::min(first + segment, file.records.size());
            for (std::size_t i = first; i < end;) {
                std::size_t to = i;
                while (to < end && to < i + 2 && !file.left_out.contains(to)) {
                    ++to;
                }
                part.add({bytes.data() + i * record_size, (to - i) * record_size}, i * record_size,
                         takes);
                i = to == i ? i + 1 : to;
            }
            EXPECT_TRUE(runs.join(part));
        }
    }
    file_ptr out(std::tmpfile());
    const nethist::archive_written result = nethist::write_archive_records(runs, out.get());
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.unread);
    std::string bytes(static_cast<std::size_t>(std::ftell(out.get())), '\0');
    std::rewind(out.get());
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), out.get()), bytes.size());
    EXPECT_EQ(result.records * record_size, bytes.size());
    return bytes;
}

// The same by a plain sort: the records handed over and selected, in key order, those of a
// second in the order read, each once.
std::string sorted(const std::vector<archive_case>& files, bool only_417) {
    std::vector<std::string> all;
    for (const archive_case& file : files) {
        for (std::size_t i = 0; i < file.records.size(); ++i) {
            if (!file.left_out.contains(i) && selected(file.records[i].data(), only_417)) {
                all.push_back(file.records[i]);
            }
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
        return nethist::record_key(a.data()) < nethist::record_key(b.data());
    });
    std::string bytes;
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool twice = false;
        for (std::size_t j = i;
             j > 0 && !twice &&
             nethist::record_key(all[j - 1].data()) == nethist::record_key(all[i].data());
             --j) {
            twice = all[j - 1] == all[i];
        }
        bytes += twice ? "" : all[i];
    }
    return bytes;
}

TEST(ArchiveOutput, EachOrderWrittenAsAPlainSortWritesIt) {
    const std::vector<std::string> ordered = {at(0), at(1), at(1, "00088"), at(2), at(3), at(5)};
    std::vector<std::string> reversed(ordered.rbegin(), ordered.rend());
    std::vector<std::string> interleaved = {at(0), at(2), at(4), at(6), at(1), at(3), at(5)};
    std::vector<std::string> scattered(12);
    for (unsigned i = 0; i < scattered.size(); ++i) {
        scattered[i] = at(i, i % 3 == 0 ? "00417" : "00088");
    }
    struct order {
        const char* name;
        std::vector<archive_case> files;
        bool only_417;
        std::size_t runs; // as noted, whatever the segments
    };
    std::vector<std::string> twice = ordered;
    twice.insert(twice.end(), ordered.begin(), ordered.end());
    const std::vector<order> orders = {
        {"in order", {{ordered, {}}}, false, 1},
        {"two runs interleaved", {{interleaved, {}}}, false, 2},
        {"reversed", {{reversed, {}}}, false, 5},
        {"selected among others", {{scattered, {}}}, true, 1},
        {"damage between records", {{ordered, {2}}}, false, 2},
        {"a run appended twice", {{twice, {}}}, false, 2},
        {"a backup and the archive", {{ordered, {}}, {ordered, {}}}, false, 2},
        {"the same second across files",
         {{{at(1), at(1, "00088"), at(2)}, {}}, {{at(1, "00088"), at(1), at(1, "00961")}, {}}},
         false,
         2},
    };
    for (const order& o : orders) {
        const std::string expected = sorted(o.files, o.only_417);
        for (const std::size_t segment : {1, 2, 3, 100}) {
            SCOPED_TRACE(std::string(o.name) + ", segments of " + std::to_string(segment));
            archive_runs merged;
            EXPECT_EQ(written(o.files, segment, o.only_417, merged), expected);
            EXPECT_EQ(merged.runs().size(), o.runs);
            EXPECT_FALSE(merged.sorted_in_chunks());
            // Beyond 4 runs the records are sorted in chunks of 3.
            archive_runs few(4, 3);
            EXPECT_EQ(written(o.files, segment, o.only_417, few), expected);
            EXPECT_EQ(few.sorted_in_chunks(), o.runs > 4);
        }
    }
}

// An archive in order is one run however long; one in reverse order, more runs than are merged,
// is sorted in chunks, the first of them full.
TEST(ArchiveOutput, TooManyRunsAreSortedInChunks) {
    std::vector<std::string> ordered(archive_runs::usual_most_runs + 1);
    for (unsigned i = 0; i < ordered.size(); ++i) {
        ordered[i] = at(i);
    }
    const std::vector<std::string> reversed(ordered.rbegin(), ordered.rend());
    archive_runs forwards;
    EXPECT_EQ(written({{ordered, {}}}, 1000, false, forwards), joined(ordered));
    EXPECT_EQ(forwards.runs().size(), 1u);
    archive_runs backwards(archive_runs::usual_most_runs, 1000);
    EXPECT_EQ(written({{reversed, {}}}, 1000, false, backwards), joined(ordered));
    EXPECT_TRUE(backwards.sorted_in_chunks());
    EXPECT_EQ(backwards.runs().size(), 5u);
}

// A file cut after it was read is no file to write from: the write fails, and says which file
// proved shorter; so does the joining of runs once they are sorted as they come.
TEST(ArchiveOutput, AFileCutAfterItWasReadIsNotWrittenFrom) {
    const std::vector<std::string> reversed = {at(3), at(2), at(1), at(0)};
    for (const std::size_t most_runs : {std::size_t{4096}, std::size_t{1}}) {
        SCOPED_TRACE(most_runs);
        const history_test::temp_file archive(joined(reversed));
        file_ptr file(std::fopen(archive.path().string().c_str(), "rb"));
        ASSERT_TRUE(file);
        const nethist::record_test takes = [](const char*) { return true; };
        archive_runs runs(most_runs, 1000);
        runs.begin_file(file.get(), takes);
        nethist::segment_runs part;
        const std::string bytes = joined(reversed);
        part.add(bytes, 0, takes);
        std::error_code ec;
        std::filesystem::resize_file(archive.path(), record_size, ec);
        if (ec) {
            GTEST_SKIP() << "the open file cannot be cut here: " << ec.message();
        }
        EXPECT_EQ(runs.join(part), most_runs > 1);
        file_ptr out(std::tmpfile());
        const nethist::archive_written result = nethist::write_archive_records(runs, out.get());
        EXPECT_FALSE(result.ok);
        ASSERT_TRUE(result.unread);
        EXPECT_EQ(result.unread->file, 0u);
        EXPECT_TRUE(result.unread->cut);
    }
}

// Random orders, doubles and damage, merged and held one by one, against the plain sort.
TEST(ArchiveOutput, RandomOrdersWrittenAsAPlainSortWritesThem) {
    std::mt19937 random(38);
    for (int round = 0; round < 100; ++round) {
        std::vector<archive_case> files(1 + random() % 3);
        for (archive_case& file : files) {
            const std::size_t count = random() % 40;
            int second = static_cast<int>(random() % 5);
            for (std::size_t i = 0; i < count; ++i) {
                // Mostly onwards, sometimes back; a few nodes, so that a second repeats.
                second += random() % 6 == 0 ? -static_cast<int>(random() % 8)
                                            : static_cast<int>(random() % 2);
                second = std::max(second, 0);
                file.records.push_back(
                    at(static_cast<unsigned>(second), random() % 3 == 0 ? "00088" : "00417"));
                if (random() % 10 == 0) {
                    file.left_out.insert(i);
                }
            }
        }
        const bool only_417 = round % 4 == 0;
        const std::size_t segment = 1 + random() % 9;
        const std::string expected = sorted(files, only_417);
        SCOPED_TRACE("round " + std::to_string(round));
        for (const auto& [most_runs, chunk] :
             {std::pair<std::size_t, std::size_t>{4096, 32768}, {2, 1}, {2, 5}, {3, 32768}}) {
            archive_runs runs(most_runs, chunk);
            SCOPED_TRACE("runs " + std::to_string(most_runs) + ", chunks " + std::to_string(chunk));
            EXPECT_EQ(written(files, segment, only_417, runs), expected);
        }
    }
}

} // namespace
