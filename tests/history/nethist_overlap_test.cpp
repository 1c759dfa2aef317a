// nethist while netcollect appends: it reads under a shared lock, so a run that starts while
// netlog.vtb is locked for appending waits, and then reads the whole records, the new one
// included, and never half of one.
#include "e2e.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "records.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path program = NETHIST_PATH;

struct file_closer {
    void operator()(std::FILE* file) const {
        std::fclose(file);
    }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

TEST(NethistOverlap, WaitsForAnAppendThenReadsItsWholeRecord) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: the lock held here is a Linux lock, which Windows programs "
                        "under Wine do not see";
    }
    history_test::record first;
    history_test::record appended;
    appended.date = "94/03/15";
    appended.node = "00961";
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", first.bytes());

    file_ptr holder(std::fopen((dir.path() / "netlog.vtb").string().c_str(), "ab"));
    ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    std::future<e2e::run_result> waiting =
        std::async(std::launch::async, [&] { return e2e::run(program, {"--list"}, dir.path()); });
    EXPECT_EQ(waiting.wait_for(500ms), std::future_status::timeout);
    // Half a record, as an append under way leaves it for a moment, then the rest.
    const std::string record = appended.bytes();
    std::fwrite(record.data(), 1, 30, holder.get());
    std::fflush(holder.get());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(waiting.wait_for(0ms), std::future_status::timeout);
    std::fwrite(record.data() + 30, 1, record.size() - 30, holder.get());
    holder.reset();

    const e2e::run_result r = waiting.get();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps Minutes\n"
              "1994-03-14 12:00:00 To   00417 Corvanet            304      177   2400     5.8\n"
              "1994-03-15 12:00:00 To   00961 Corvanet            304      177   2400     5.8\n");
}

// While another run holds the lock for longer: a check gives up after its bound and says why in
// its status line, so that it ends before its monitoring engine's timeout; any other output says
// after about a second that it waits, and reads once the lock is gone.
TEST(NethistOverlap, ACheckWaitsOnlySoLongAndAnOutputSaysThatItWaits) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: the lock held here is a Linux lock, which Windows programs "
                        "under Wine do not see";
    }
    history_test::record call;
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", call.bytes());
    file_ptr holder(std::fopen((dir.path() / "netlog.vtb").string().c_str(), "ab"));
    ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    std::future<e2e::run_result> check = std::async(std::launch::async, [&] {
        return e2e::run(program, {"--check", "--now=1994-03-15T12:00"}, dir.path());
    });
    // Run from another directory: each directory has the captures of one run at a time.
    const e2e::scratch_dir elsewhere;
    const std::string archive = (dir.path() / "netlog.vtb").string();
    std::future<e2e::run_result> list = std::async(std::launch::async, [&] {
        return e2e::run(program, {"--list", archive}, elsewhere.path());
    });
    const e2e::run_result checked = check.get(); // about 3 seconds, the lock still held
    holder.reset();
    EXPECT_EQ(checked.status, 3);
    EXPECT_EQ(checked.out,
              "NETHIST UNKNOWN - I could not lock the file \"netlog.vtb\": another run "
              "held its lock for more than 3 seconds\n");
    EXPECT_EQ(checked.err, "nethist: I could not lock the file \"netlog.vtb\": another run held "
                           "its lock for more than 3 seconds\n");
    const e2e::run_result listed = list.get();
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "nethist: waiting for another run to finish with \"" + archive + "\"\n");
    EXPECT_EQ(listed.out,
              "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps Minutes\n"
              "1994-03-14 12:00:00 To   00417 Corvanet            304      177   2400     5.8\n");
}

} // namespace
