// netcollect and nethist find the records of an archive by one rule. On each archive of a table
// (whole, and damaged every way a power cut, a lost or added byte or a mistake damages one), the
// calls nethist reads after a netcollect run are the calls it read before and then every call of
// the daily logs after the last one it read: netcollect takes its newest key from the record that
// nethist reads last, and cuts off nothing that nethist reads. An archive that netcollect refuses
// stays as it was.
#include "e2e.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path nethist = NETHIST_PATH;
const fs::path netcollect = NETCOLLECT_PATH;
const fs::path examples = EXAMPLES_DIR;

std::string sample_log(const char* name) {
    return e2e::read_file(examples / name);
}

// The calls of the day after the sample logs, as a daily log.
const std::string next_day =
    "Termlink 2.1 - node 2:417 - log opened\r\n"
    "=03/17/94 01:02:03 To 00417     304K     177K  2400 cps  5.8 min  Corvanet\r\n"
    "=03/17/94 09:30:00 Fr 00961      12K      99K  1200 cps  1.2 min  Tidewire\r\n"
    "=03/17/94 22:10:00 To 02150     650K      83K  9600 cps 10.0 min  Meshlink\r\n";

std::string collected(const std::vector<std::string>& logs) {
    e2e::scratch_dir dir;
    const char* const names[] = {"netdat2.log", "netdat1.log", "netdat0.log"};
    for (std::size_t i = 0; i < logs.size(); ++i) {
        dir.write_all({{names[0], logs[i]}, {names[1], ""}, {names[2], ""}});
        EXPECT_EQ(e2e::run(netcollect, {}, dir.path()).status, 0);
    }
    return e2e::read_file(dir.path() / "netlog.vtb");
}

// The calls nethist reads in an archive, one net.log line each.
std::vector<std::string> calls_read(const std::string& archive) {
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    const e2e::run_result result = e2e::run(nethist, {"--net-log"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct archive_case {
    const char* name;
    std::string bytes;
    int status = 0; // netcollect's
};

TEST(RecordsAgree, NetcollectAppendsAfterTheLastRecordNethistReads) {
    const std::string full = collected(
        {sample_log("netdat2.log") + sample_log("netdat1.log") + sample_log("netdat0.log")});
    ASSERT_EQ(full.size(), 33u * 60);
    // Every call there is, in time order; the daily logs of the run hold all but the first day's.
    const std::vector<std::string> every_call = calls_read(collected(
        {sample_log("netdat2.log") + sample_log("netdat1.log") + sample_log("netdat0.log"),
         next_day}));
    ASSERT_EQ(every_call.size(), 36u);
    const std::vector<std::string> first_day = calls_read(collected({sample_log("netdat2.log")}));
    const std::string next_record = collected({next_day}).substr(0, 60);

    const auto erased = [&](std::size_t at) { return std::string(full).erase(at, 1); };
    const auto zeroed = [&](std::size_t from, std::size_t to) {
        std::string bytes = full;
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                  bytes.begin() + static_cast<std::ptrdiff_t>(to), '\0');
        return bytes;
    };
    std::string nul_ended = full;
    nul_ended.back() = '\0';
    std::string month_13 = full.substr(0, 60);
    month_13.replace(23, 2, "13");
    const archive_case cases[] = {
        {"whole records", full},
        {"a torn last record", full.substr(0, 1950)},
        {"NUL bytes after the records", full.substr(0, 1200) + std::string(700, '\0')},
        {"NUL bytes after part of a record", full.substr(0, 1230) + std::string(670, '\0')},
        {"a block of NUL bytes before the last part of a record", zeroed(1800, 1950)},
        {"NUL bytes and then a byte", full.substr(0, 1200) + std::string(61, '\0') + "x"},
        {"NUL bytes and then part of a record",
         full.substr(0, 1200) + std::string(100, '\0') + full.substr(1300, 40)},
        {"part of a record, NUL bytes, part of a record", zeroed(1024, 1080).substr(0, 1139)},
        {"a byte lost inside", erased(1205)},
        {"a byte lost inside, then part of a record", erased(1205) + next_record.substr(0, 30)},
        {"a byte lost inside, then NUL bytes after part of a record",
         erased(1205) + next_record.substr(0, 9) + std::string(51, '\0')},
        {"a byte lost in the last record after its key", erased(1975)},
        {"a byte lost in the name of the last record", erased(1925)},
        {"its first byte lost", erased(0)},
        {"a byte added before it", "#" + full},
        {"a record of = signs after the last record", full + std::string(60, '=')},
        {"a record of a month 13 after the last record", full + month_13},
        {"the last record ending in NUL", nul_ended},
        {"shorter than a record", full.substr(0, 30)},
        {"NUL bytes only", std::string(700, '\0')},
        {"empty", ""},
        {"text appended by mistake", full + std::string(80, 'x'), 2},
        {"text appended by mistake and NUL bytes",
         full + "oops" + std::string(70, 'y') + std::string(90, '\0'), 2},
    };
    for (const archive_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = calls_read(c.bytes);
        e2e::scratch_dir dir;
        dir.write_all({{"netlog.vtb", c.bytes},
                       {"netdat2.log", sample_log("netdat1.log")},
                       {"netdat1.log", sample_log("netdat0.log")},
                       {"netdat0.log", next_day}});
        const e2e::run_result run = e2e::run(netcollect, {}, dir.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::string after_bytes = e2e::read_file(dir.path() / "netlog.vtb");
        if (c.status != 0) {
            EXPECT_TRUE(after_bytes == c.bytes);
            continue;
        }
        // The calls after the last one read, of those the daily logs hold.
        std::vector<std::string> expected = before;
        const auto last = before.empty()
                              ? every_call.begin()
                              : std::find(every_call.begin(), every_call.end(), before.back()) + 1;
        for (auto it = last; it != every_call.end(); ++it) {
            if (std::find(first_day.begin(), first_day.end(), *it) == first_day.end()) {
                expected.push_back(*it);
            }
        }
        EXPECT_EQ(calls_read(after_bytes), expected);
    }
}

} // namespace
