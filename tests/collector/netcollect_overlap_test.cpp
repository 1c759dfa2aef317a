// netcollect when runs overlap: two runs at once on the same files, and a run that waits while
// netlog.vtb is locked. Two runs at once must leave exactly the file that one run leaves.
#include "e2e.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path program = NETCOLLECT_PATH;

// `count` calls a minute apart from `first_minute` on, as daily-log call record lines.
std::string daily_log(int first_minute, int count) {
    std::string log = "Termlink 2.1 - node 2:417 - log opened\r\n";
    for (int m = first_minute; m < first_minute + count; ++m) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "=%02d/%02d/94 %02d:%02d:30 %s %05d     %3d.5      3.0  2400 cps  1%d.5 "
                      "min  Arcnet\r\n",
                      m / 43200 % 12 + 1, m / 1440 % 30 + 1, m / 60 % 24, m % 60,
                      m % 2 ? "To" : "Fr", m % 997, m % 1000, m % 10);
        log += line;
    }
    return log;
}

// What a run says when it has waited about a second for another run's lock; a run that waits
// for a run under a loaded machine may say it where the test expects no wait as long.
constexpr std::string_view wait_line =
    "netcollect: waiting for another run to finish with \"netlog.vtb\"\n";

e2e::file_map run_alone(const e2e::file_map& given) {
    e2e::scratch_dir dir;
    dir.write_all(given);
    const e2e::run_result r = e2e::run(program, {}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    return dir.files();
}

// Large enough that each run lasts long after the other has started.
const e2e::file_map large_logs = {{"netdat2.log", daily_log(0, 20000)},
                                  {"netdat1.log", daily_log(19000, 2000)},
                                  {"netdat0.log", daily_log(20500, 2000)}};

TEST(netcollect_overlap, two_runs_at_once_leave_what_one_run_leaves) {
    e2e::file_map with_archive = large_logs;
    with_archive["netlog.vtb"] =
        run_alone({{"netdat2.log", daily_log(0, 10000)}, {"netdat1.log", ""}, {"netdat0.log", ""}})
            .at("netlog.vtb");
    for (const e2e::file_map& given : {large_logs, with_archive}) {
        const e2e::file_map alone = run_alone(given);
        ASSERT_EQ(alone.at("netlog.vtb").size(), 22500u * 60);
        for (int round = 0; round < 10 && !HasFailure(); ++round) {
            e2e::scratch_dir dir;
            dir.write_all(given);
            for (const e2e::run_result& r : e2e::run_together(program, {}, dir.path(), 2)) {
                EXPECT_EQ(r.status, 0) << "round " << round;
                EXPECT_EQ(r.out + e2e::without_wait_line(r.err, wait_line), "")
                    << "round " << round;
            }
            const e2e::file_map left = dir.files();
            EXPECT_TRUE(left == alone)
                << "round " << round << ": netlog.vtb holds " << left.at("netlog.vtb").size()
                << " bytes, not " << alone.at("netlog.vtb").size();
        }
    }
}

struct file_closer {
    void operator()(std::FILE* file) const {
        std::fclose(file);
    }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// The lock that another run would hold.
file_ptr hold_netlog_vtb(const fs::path& dir) {
    file_ptr holder(std::fopen((dir / "netlog.vtb").string().c_str(), "ab"));
    EXPECT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    return holder;
}

TEST(netcollect_overlap, a_run_waits_while_netlog_vtb_is_locked_then_appends_what_is_new) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: the lock held here is a Linux lock, which Windows programs "
                        "under Wine do not see (two Windows runs at once are tested)";
    }
    const e2e::file_map given = {{"netlog.vtb", ""},
                                 {"netdat2.log", daily_log(0, 100)},
                                 {"netdat1.log", daily_log(100, 100)},
                                 {"netdat0.log", ""}};
    const e2e::file_map alone = run_alone(given);
    e2e::scratch_dir dir;
    dir.write_all(given);
    file_ptr holder = hold_netlog_vtb(dir.path());
    std::future<e2e::run_result> waiting =
        std::async(std::launch::async, [&] { return e2e::run(program, {}, dir.path()); });
    EXPECT_EQ(waiting.wait_for(500ms), std::future_status::timeout);
    EXPECT_EQ(dir.files(), given);
    // Meanwhile the holder appends the first daily log's calls, as a first run would.
    const std::string first_calls =
        run_alone({{"netdat2.log", daily_log(0, 100)}, {"netdat1.log", ""}, {"netdat0.log", ""}})
            .at("netlog.vtb");
    ASSERT_EQ(std::fwrite(first_calls.data(), 1, first_calls.size(), holder.get()),
              first_calls.size());
    holder.reset();
    const e2e::run_result r = waiting.get();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + e2e::without_wait_line(r.err, wait_line), "");
    EXPECT_EQ(dir.files(), alone);
}

// A run kept waiting for more than about a second says so, once, on standard error, and then
// appends as usual.
TEST(netcollect_overlap, a_run_kept_waiting_says_so_once) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: the lock held here is a Linux lock, which Windows programs "
                        "under Wine do not see";
    }
    const e2e::file_map given = {{"netlog.vtb", ""},
                                 {"netdat2.log", daily_log(0, 100)},
                                 {"netdat1.log", ""},
                                 {"netdat0.log", ""}};
    const e2e::file_map alone = run_alone(given);
    e2e::scratch_dir dir;
    dir.write_all(given);
    file_ptr holder = hold_netlog_vtb(dir.path());
    std::future<e2e::run_result> waiting =
        std::async(std::launch::async, [&] { return e2e::run(program, {}, dir.path()); });
    EXPECT_EQ(waiting.wait_for(2500ms), std::future_status::timeout);
    holder.reset();
    const e2e::run_result r = waiting.get();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, wait_line);
    EXPECT_EQ(dir.files(), alone);
}

// The lock is taken once the first daily log is open: without it the run ends at once and
// leaves netlog.vtb as it was.
TEST(netcollect_overlap, missing_first_daily_log_does_not_wait_for_the_lock) {
    const e2e::file_map given = {{"netlog.vtb", ""}, {"netdat1.log", daily_log(0, 10)}};
    e2e::scratch_dir dir;
    dir.write_all(given);
    const file_ptr holder = hold_netlog_vtb(dir.path());
    std::future<e2e::run_result> run =
        std::async(std::launch::async, [&] { return e2e::run(program, {}, dir.path()); });
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
    const e2e::run_result r = run.get();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "I could not open the file \"netdat2.log\"\n");
    EXPECT_EQ(dir.files(), given);
}

} // namespace
