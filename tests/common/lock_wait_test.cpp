// The lock that says it waits: nothing said when the lock is free or comes within the patience,
// one line when another holder keeps it longer, and the lock taken in the end either way.
#include "lock_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "scratch.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test_support::file_ptr;

TEST(lock_wait, says_one_line_only_when_the_holder_keeps_the_lock_past_the_patience) {
    const test_support::scratch_dir dir;
    const fs::path data = dir / "data";
    std::ofstream(data, std::ios::binary) << "0123456789";
    const std::string line = "test: waiting for another run to finish with \"data\"\n";
    struct case_ {
        bool held_by_another;
        std::chrono::milliseconds held_for;
        std::string said;
    };
    for (const case_& c : {case_{false, 0ms, ""}, case_{true, 600ms, line}}) {
        file_ptr holder = test_support::open_file(data, "rb");
        if (c.held_by_another) {
            ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
                      platform::lock_status::held);
        }
        std::thread release([&] {
            std::this_thread::sleep_for(c.held_for);
            holder.reset();
        });
        const file_ptr notices(std::tmpfile());
        const file_ptr mine = test_support::open_file(data, "rb");
        EXPECT_EQ(vantorel::lock_or_say_waiting(mine.get(), platform::lock_mode::exclusive,
                                                notices.get(), line, 200ms),
                  platform::lock_status::held);
        release.join();
        EXPECT_EQ(test_support::stream_text(notices.get()), c.said)
            << "held for " << c.held_for.count() << " ms";
    }
}

// A check's bound: the lock not granted within it gives nothing, and the holder keeps it.
TEST(lock_wait, a_bounded_wait_gives_up_while_another_holds_the_lock) {
    const test_support::scratch_dir dir;
    const fs::path data = dir / "data";
    std::ofstream(data, std::ios::binary) << "0123456789";
    file_ptr holder = test_support::open_file(data, "rb");
    ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    const file_ptr mine = test_support::open_file(data, "rb");
    EXPECT_EQ(vantorel::lock_within(mine.get(), platform::lock_mode::shared, 100ms), std::nullopt);
    holder.reset();
    EXPECT_EQ(vantorel::lock_within(mine.get(), platform::lock_mode::shared, 100ms),
              platform::lock_status::held);
}

#ifdef _WIN32
// Another program's handle that shares the file with no one: the open waits, says so once after
// the patience, and opens the file once the handle is closed; past the bound it gives up with
// the system's reason, a sharing violation.
TEST(lock_wait, an_open_waits_for_a_file_held_without_sharing) {
    const test_support::scratch_dir dir;
    const fs::path data = dir / "data";
    std::ofstream(data, std::ios::binary) << "0123456789";
    const std::string line = "test: waiting for another run to finish with \"data\"\n";
    for (const bool released : {true, false}) {
        const HANDLE holder = CreateFileW(data.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        std::thread release([&] {
            std::this_thread::sleep_for(300ms);
            if (released) {
                CloseHandle(holder);
            }
        });
        const file_ptr notices(std::tmpfile());
        platform::system_error reason;
        const file_ptr mine(vantorel::open_or_say_waiting(
            data, "rb", notices.get(), line, released ? 5000ms : 500ms, reason, 100ms));
        release.join();
        EXPECT_EQ(mine != nullptr, released);
        if (!released) {
            CloseHandle(holder);
            EXPECT_TRUE(platform::is_in_use(reason));
        }
        EXPECT_EQ(test_support::stream_text(notices.get()), line);
    }
}
#endif

} // namespace
