// vantor where other runs and other users share its directory: two analyses at once, a run that
// waits for the lock on net.log, and a sortnet.log planted as a link or a directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <ostream>

#include "e2e.h"
#include "log_lines.h"
#include "platform.h"

namespace {

namespace fs = std::filesystem;
using e2e::file_map;
using namespace std::chrono_literals;

std::string golden(const std::string& name) {
    return e2e::read_file(fs::path(GOLDEN_DIR) / name);
}

// Everything a run leaves, the clock masked.
struct outcome {
    int status;
    std::string out;
    std::string err;
    file_map files;
    bool operator==(const outcome&) const = default;
};

outcome outcome_of(const e2e::run_result& r, const e2e::scratch_dir& dir) {
    file_map left = dir.files();
    if (left.count("report.net")) {
        left["report.net"] = e2e::mask_clock(e2e::written_text(left["report.net"]));
    }
    return {r.status, e2e::mask_clock(r.out), r.err, left};
}

// The outcome of a run that waited for another run, where the wait may pass a second on a loaded
// machine: the line that says so is left out.
constexpr std::string_view wait_line =
    "vantor: waiting for another run to finish with \"net.log\"\n";
outcome after_wait(outcome o) {
    o.err = e2e::without_wait_line(o.err, wait_line);
    return o;
}

std::ostream& operator<<(std::ostream& os, const outcome& o) {
    os << "status " << o.status << "\nout:\n" << o.out << "\nerr:\n" << o.err << "\nfiles:";
    for (const auto& [name, text] : o.files) {
        os << "\n" << name << " (" << text.size() << " bytes)";
    }
    return os;
}

outcome single_run(const file_map& files, const std::vector<std::string>& args) {
    e2e::scratch_dir dir;
    dir.write_all(files);
    return outcome_of(e2e::run(VANTOR_PATH, args, dir.path()), dir);
}

// 200 calls of 20 nodes on two networks, over ten days.
std::string full_log() {
    std::string log;
    for (int i = 0; i < 200; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "03/%02d/94", i / 20 + 1);
        log +=
            vantor::testing::call_line(date, "10:00:00", i % 3 == 0 ? "To" : "Fr", 100 + i % 20, i,
                                       200 - i, 2400, 1.5 + i % 7, i % 2 ? "Arcnet" : "Mesh") +
            "\r\n";
    }
    return log;
}

TEST(VantorOverlap, TwoAnalysesAtOnceEachGiveWhatOneRunGives) {
    const file_map in = {{"net.log", full_log()}};
    for (const char* mode : {"-A", "-R"}) {
        const outcome alone = single_run(in, {mode});
        ASSERT_EQ(alone.status, 0);
        for (int round = 0; round < 50 && !HasFailure(); ++round) {
            e2e::scratch_dir dir;
            dir.write_all(in);
            for (const e2e::run_result& r : e2e::run_together(VANTOR_PATH, {mode}, dir.path(), 2)) {
                EXPECT_EQ(after_wait(outcome_of(r, dir)), alone) << mode << ", round " << round;
            }
        }
    }
}

struct file_closer {
    void operator()(std::FILE* file) const {
        std::fclose(file);
    }
};

TEST(VantorOverlap, AnalysisWaitsWhileNetLogIsLocked) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: the lock held here is a Linux lock, which Windows programs "
                        "under Wine do not see (two Windows runs at once are tested)";
    }
    const file_map in = {{"net.log", golden("sample.log")}};
    const outcome alone = single_run(in, {"-A"});
    e2e::scratch_dir dir;
    dir.write_all(in);
    std::unique_ptr<std::FILE, file_closer> holder(
        std::fopen((dir.path() / "net.log").string().c_str(), "rb"));
    ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    std::future<e2e::run_result> waiting =
        std::async(std::launch::async, [&] { return e2e::run(VANTOR_PATH, {"-A"}, dir.path()); });
    EXPECT_EQ(waiting.wait_for(500ms), std::future_status::timeout);
    // Nothing written yet, not even the working file.
    EXPECT_EQ(dir.files(), in);
    // The usage text, the refusal and the listing take no lock. (They run through a link to the
    // directory, so that their output is captured apart from the waiting run's.)
    const fs::path same_dir = dir.path().string() + ".link";
    fs::create_directory_symlink(dir.path(), same_dir);
    EXPECT_EQ(e2e::run(VANTOR_PATH, {}, same_dir).status, 2);
    EXPECT_EQ(e2e::run(VANTOR_PATH, {"-X"}, same_dir).status, 3);
    EXPECT_EQ(e2e::run(VANTOR_PATH, {"@"}, same_dir).status, 0);
    fs::remove(same_dir);
    holder.reset();
    EXPECT_EQ(after_wait(outcome_of(waiting.get(), dir)), alone);
}

// An analysis kept waiting for more than about a second says so, once, on standard error, and
// then reports as usual.
TEST(VantorOverlap, AnalysisKeptWaitingSaysSoOnce) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: the lock held here is a Linux lock, which Windows programs "
                        "under Wine do not see";
    }
    const file_map in = {{"net.log", golden("sample.log")}};
    outcome expected = single_run(in, {"-A"});
    expected.err = wait_line;
    e2e::scratch_dir dir;
    dir.write_all(in);
    std::unique_ptr<std::FILE, file_closer> holder(
        std::fopen((dir.path() / "net.log").string().c_str(), "rb"));
    ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    std::future<e2e::run_result> waiting =
        std::async(std::launch::async, [&] { return e2e::run(VANTOR_PATH, {"-A"}, dir.path()); });
    EXPECT_EQ(waiting.wait_for(2500ms), std::future_status::timeout);
    holder.reset();
    EXPECT_EQ(outcome_of(waiting.get(), dir), expected);
}

// A link of the working file's name, to a file or to nothing, is removed and never followed.
TEST(VantorWorkingFile, PlantedLinkIsNeverFollowed) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: under Wine a Windows program sees a link planted here as the "
                        "file it points to, and cannot tell it from that file";
    }
    const std::string victim = "operator's notes\r\n";
    const file_map in = {{"net.log", golden("sample.log")}};
    const outcome alone = single_run(in, {"-A"});
    for (const char* target : {"notes.txt", "absent.txt"}) {
        e2e::scratch_dir dir;
        dir.write_all(in);
        dir.write("notes.txt", victim);
        fs::create_symlink(target, dir.path() / "sortnet.log");
        outcome o = outcome_of(e2e::run(VANTOR_PATH, {"-A"}, dir.path()), dir);
        EXPECT_EQ(o.files["notes.txt"], victim) << target;
        o.files.erase("notes.txt");
        EXPECT_EQ(o, alone) << target;
    }
}

TEST(VantorWorkingFile, DirectoryOfThatNameStopsTheRunAndStays) {
    e2e::scratch_dir dir;
    dir.write("net.log", golden("sample.log"));
    fs::create_directory(dir.path() / "sortnet.log");
    std::ofstream(dir.path() / "sortnet.log" / "kept") << "kept";
    const e2e::run_result r = e2e::run(VANTOR_PATH, {"-A"}, dir.path());
    EXPECT_EQ(e2e::read_file(dir.path() / "sortnet.log" / "kept"), "kept");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Start:      End: -     Network: ALL     Node(s): ALL\n");
    EXPECT_EQ(r.err, "I could not write the file \"sortnet.log\"\n");
    EXPECT_EQ(dir.files(), (file_map{{"net.log", golden("sample.log")},
                                     {"sortnet.log", "(not a regular file)"}}));
}

} // namespace
