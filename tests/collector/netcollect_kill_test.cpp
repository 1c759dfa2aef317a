// netcollect killed at random moments of a large collection: what it leaves in netlog.vtb is
// always a prefix of what an uninterrupted run writes, and a rerun completes it to exactly that.
//
// A kill can land while the operating system copies a batch into the file, and Linux may then stop
// the write between two memory pages, which are not record boundaries: such a kill leaves part of
// a record at the end. The next run cuts that part off before it reads the newest key, so the
// rerun still ends with exactly the uninterrupted file.
#include "e2e.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t record_size = 60;

// A daily log of one day's calls in time order, one a second. The keys rise strictly: calls that
// share a second with the newest stored one are never appended, so a kill between two of them
// would lose the second one on the rerun.
std::string daily_log(int day, int calls) {
    std::string log = "Termlink 2.1 - log of day " + std::to_string(day) + "\r\n";
    char line[128];
    for (int i = 0; i < calls; ++i) {
        const int second = i;
        std::snprintf(line, sizeof line,
                      "=03/%02d/94 %02d:%02d:%02d %s %05d  %7d  %7d  %4d cps %4.1f min  %s\r\n",
                      day, second / 3600, second / 60 % 60, second % 60, i % 3 == 0 ? "Fr" : "To",
                      i % 99991, i % 9999999, (i * 7) % 9999999, 2400 + i % 7000,
                      static_cast<double>(i % 999) / 10.0, i % 2 == 0 ? "Meshlink" : "Arcnet");
        log += line;
    }
    return log;
}

pid_t start_netcollect(const fs::path& dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(NETCOLLECT_PATH, NETCOLLECT_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(NetcollectKilled, LeavesAPrefixThatARerunCompletes) {
    e2e::scratch_dir dir;
    dir.write("netdat2.log", daily_log(1, 80000));
    dir.write("netdat1.log", daily_log(2, 80000));
    dir.write("netdat0.log", daily_log(3, 80000));
    const fs::path netlog = dir.path() / "netlog.vtb";

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(wait_for(start_netcollect(dir.path())), 0);
    const auto duration = std::chrono::steady_clock::now() - started;
    const std::string complete = e2e::read_file(netlog);
    ASSERT_EQ(complete.size(), 240000 * record_size);

    std::mt19937 random(20261222);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
    int during_collection = 0;
    int torn = 0;
    for (int kill_number = 0; kill_number < 50; ++kill_number) {
        fs::remove(netlog);
        const pid_t pid = start_netcollect(dir.path());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(pid, SIGKILL);
        const int status = wait_for(pid);
        ASSERT_TRUE(status == 128 + SIGKILL || status == 0) << status;

        const std::string left = e2e::read_file(netlog);
        ASSERT_LE(left.size(), complete.size()) << "kill " << kill_number;
        ASSERT_EQ(left, complete.substr(0, left.size())) << "kill " << kill_number;
        if (!left.empty() && left.size() < complete.size()) {
            ++during_collection;
        }
        if (left.size() % record_size != 0) {
            ++torn;
        }

        ASSERT_EQ(wait_for(start_netcollect(dir.path())), 0) << "rerun after kill " << kill_number;
        ASSERT_TRUE(e2e::read_file(netlog) == complete) << "rerun after kill " << kill_number;
    }
    std::cout << during_collection << " of 50 kills came during the collection; " << torn
              << " left part of a record, which the rerun cut off\n";
    EXPECT_GT(during_collection, 0);
}

} // namespace
