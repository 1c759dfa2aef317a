// netcollect and a power cut: the changes of collection runs are recorded, every state a power
// cut during them can leave is built (power_cut.h), and on each the built netcollect runs again
// over the same daily logs. Every state must end with the file an uninterrupted run leaves: each
// call of the daily logs in netlog.vtb exactly once.
#include "collector.h"
#include "e2e.h"
#include "power_cut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path program = NETCOLLECT_PATH;

e2e::file_map sample_logs() {
    return e2e::sample_logs(EXAMPLES_DIR);
}

// A call record line of a daily log for call number `i`: one a minute from 03/01/94 on (call
// 16 * 1440 is the first of 03/17/94, the day after the sample logs).
std::string call_line(int i) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "=03/%02d/94 %02d:%02d:00 %s %05d    %4dK    %4dK  2400 cps  1.5 min  Net%c\r\n",
                  1 + i / 1440, i / 60 % 24, i % 60, i % 3 == 0 ? "Fr" : "To", 10000 + i, i % 9999,
                  i % 7777, static_cast<char>('A' + i % 26));
    return line;
}

std::string call_lines(int first, int count) {
    std::string lines = "Termlink 2.1 - node 2:417 - log opened\r\n";
    for (int i = first; i < first + count; ++i) {
        lines += call_line(i);
    }
    return lines;
}

// Records a collection run over `given`, then runs netcollect on every state a power cut during
// it can leave; the number of states.
std::size_t expect_each_state_collected_once(const e2e::file_map& given) {
    std::vector<power_cut::change> changes;
    std::string netlog; // as the uninterrupted run leaves it
    {
        e2e::scratch_dir dir;
        dir.write_all(given);
        std::FILE* notices = std::tmpfile();
        netcollect::collect_result result;
        changes = power_cut::record(
            dir.path(), [&] { result = netcollect::collect_daily_logs(dir.path(), notices); });
        std::fclose(notices);
        EXPECT_EQ(result.status, 0) << result.diagnostic;
        netlog = e2e::read_file(dir.path() / "netlog.vtb");
    }
    const std::regex warning("(netcollect: filled the [0-9]+ bytes at byte [0-9]+ of the file "
                             "\"netlog.vtb\", NUL bytes a power cut left, with the [0-9]+ calls "
                             "of the daily logs that were there\n)*"
                             "(netcollect: cut [0-9]+ NUL bytes off the end of the file "
                             "\"netlog.vtb\": a power cut left them where records were being "
                             "appended\n)?");
    return power_cut::for_each_state(given, changes, [&](const power_cut::state& state) {
        e2e::scratch_dir dir;
        dir.write_all(state.files);
        const e2e::run_result again = e2e::run(program, {}, dir.path());
        EXPECT_EQ(again.status, 0) << state.how;
        EXPECT_EQ(again.out, "") << state.how;
        EXPECT_TRUE(std::regex_match(again.err, warning)) << state.how << ": " << again.err;
        const std::string collected = e2e::read_file(dir.path() / "netlog.vtb");
        EXPECT_TRUE(collected == netlog) << state.how << ": netlog.vtb of " << collected.size()
                                         << " bytes, not " << netlog.size();
    });
}

TEST(netcollect_power_cut, every_state_of_the_sample_collected_again_holds_each_call_once) {
    const e2e::file_map logs = sample_logs();
    std::size_t states = expect_each_state_collected_once(logs);
    // The first day already collected: the run appends to what it finds.
    e2e::file_map first_day = logs;
    {
        e2e::scratch_dir dir;
        dir.write_all(
            {{"netdat2.log", logs.at("netdat2.log")}, {"netdat1.log", ""}, {"netdat0.log", ""}});
        ASSERT_EQ(e2e::run(program, {}, dir.path()).status, 0);
        first_day["netlog.vtb"] = e2e::read_file(dir.path() / "netlog.vtb");
    }
    states += expect_each_state_collected_once(first_day);
    // A byte lost inside the archive has moved the records after it: a day is collected where
    // the moved records end.
    e2e::file_map moved = {{"netlog.vtb", first_day.at("netlog.vtb")},
                           {"netdat2.log", logs.at("netdat1.log")},
                           {"netdat1.log", logs.at("netdat0.log")},
                           {"netdat0.log", call_lines(16 * 1440, 30)}};
    {
        e2e::scratch_dir dir;
        dir.write_all({{"netdat2.log", logs.at("netdat2.log")},
                       {"netdat1.log", logs.at("netdat1.log")},
                       {"netdat0.log", logs.at("netdat0.log")}});
        ASSERT_EQ(e2e::run(program, {}, dir.path()).status, 0);
        moved["netlog.vtb"] = e2e::read_file(dir.path() / "netlog.vtb").erase(1205, 1);
    }
    states += expect_each_state_collected_once(moved);
    RecordProperty("states", static_cast<int>(states));
    EXPECT_GT(states, 20u);
}

// A disk that writes the blocks of an append out of order: the last part of a record of the append
// on the disk, the blocks before it from a 512-byte boundary on still NUL bytes. Collected again,
// each call once.
TEST(netcollect_power_cut, blocks_of_an_append_written_out_of_order_collected_again) {
    const e2e::file_map logs = sample_logs();
    std::string first_day;
    std::string full;
    {
        e2e::scratch_dir dir;
        dir.write_all(
            {{"netdat2.log", logs.at("netdat2.log")}, {"netdat1.log", ""}, {"netdat0.log", ""}});
        ASSERT_EQ(e2e::run(program, {}, dir.path()).status, 0);
        first_day = e2e::read_file(dir.path() / "netlog.vtb");
        dir.write_all(logs);
        ASSERT_EQ(e2e::run(program, {}, dir.path()).status, 0);
        full = e2e::read_file(dir.path() / "netlog.vtb");
    }
    const std::size_t from = first_day.size();
    std::size_t states = 0;
    for (std::size_t cut = from + 1; cut < full.size(); cut += 11) {
        const std::size_t whole_end = cut - (cut - from) % 60;
        for (std::size_t b = (from + 511) / 512 * 512; b < whole_end; b += 512) {
            std::string state = full.substr(0, cut);
            std::fill(state.begin() + static_cast<std::ptrdiff_t>(b),
                      state.begin() + static_cast<std::ptrdiff_t>(whole_end), '\0');
            e2e::scratch_dir dir;
            e2e::file_map given = logs;
            given["netlog.vtb"] = state;
            dir.write_all(given);
            const e2e::run_result again = e2e::run(program, {}, dir.path());
            EXPECT_EQ(again.status, 0) << cut << " " << b;
            EXPECT_TRUE(e2e::read_file(dir.path() / "netlog.vtb") == full)
                << "cut at " << cut << ", NUL bytes from " << b << " to " << whole_end;
            ++states;
        }
    }
    EXPECT_GT(states, 50u);
}

// A write cut short inside a record (a full disk, the file not yet cut back) whose earlier blocks
// the disk did not take: after the last whole record, NUL bytes, then the tail of one record and
// the head of the next, 60 bytes or more but no record. Collected again, each call once.
TEST(netcollect_power_cut, torn_pieces_of_records_after_nul_bytes_collected_again) {
    const e2e::file_map logs = sample_logs();
    std::string full;
    {
        e2e::scratch_dir dir;
        dir.write_all(logs);
        ASSERT_EQ(e2e::run(program, {}, dir.path()).status, 0);
        full = e2e::read_file(dir.path() / "netlog.vtb");
    }
    std::size_t states = 0;
    for (std::size_t last = 60; last + 120 <= full.size(); last += 840) {
        for (std::size_t tail = 1; tail < 60; tail += 11) {
            for (std::size_t head = 60 - tail; head < 60; head += 9) {
                const std::size_t from = last + 60 + (60 - tail);
                for (const std::size_t nul_after : {0, 90}) {
                    std::string state =
                        full.substr(0, from + tail + head) + std::string(nul_after, '\0');
                    std::fill(state.begin() + static_cast<std::ptrdiff_t>(last),
                              state.begin() + static_cast<std::ptrdiff_t>(from), '\0');
                    e2e::scratch_dir dir;
                    e2e::file_map given = logs;
                    given["netlog.vtb"] = state;
                    dir.write_all(given);
                    const e2e::run_result again = e2e::run(program, {}, dir.path());
                    EXPECT_EQ(again.status, 0) << last << " " << tail << " " << head;
                    EXPECT_TRUE(e2e::read_file(dir.path() / "netlog.vtb") == full)
                        << "records to " << last << ", then NUL bytes to " << from << ", then "
                        << tail << " + " << head << " bytes, " << nul_after << " NUL bytes after";
                    ++states;
                }
            }
        }
    }
    EXPECT_GT(states, 100u);
}

// More calls than one batch of records, so that a daily log is appended in several writes.
TEST(netcollect_power_cut, every_state_of_large_logs_collected_again_holds_each_call_once) {
    e2e::file_map given = {{"netdat2.log", call_lines(50, 1100)},
                           {"netdat1.log", call_lines(1150, 300)},
                           {"netdat0.log", call_lines(1450, 100)}};
    {
        e2e::scratch_dir dir;
        dir.write_all(
            {{"netdat2.log", call_lines(0, 50)}, {"netdat1.log", ""}, {"netdat0.log", ""}});
        ASSERT_EQ(e2e::run(program, {}, dir.path()).status, 0);
        given["netlog.vtb"] = e2e::read_file(dir.path() / "netlog.vtb");
    }
    ASSERT_EQ(given["netlog.vtb"].size(), 50u * 60);
    const std::size_t states = expect_each_state_collected_once(given);
    RecordProperty("states", static_cast<int>(states));
    EXPECT_GT(states, 300u);
}

} // namespace
