// The lock that says it waits: nothing said when the lock is free or comes within the patience,
// one line when another holder keeps it longer, and the lock taken in the end either way.
#include "lock_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "scratch.h"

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

} // namespace
