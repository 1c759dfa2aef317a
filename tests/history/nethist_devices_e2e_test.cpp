// End-to-end tests of outputs that are no regular file and of the archive read from a pipe: a
// page written into /dev/stdout that is a pipe, the metrics into /dev/null and into a FIFO that
// another program reads, on Windows into NUL, \\.\NUL and the console CON (and standard output
// on the console shown through its wide calls); "-" reads the archive from standard input. Each is
// run from a shell, so that its standard output or input is a pipe, and what it writes is compared
// with the same output written to a regular file.
#include "e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::call_at;

const fs::path nethist = NETHIST_PATH;
const fs::path shell = "/bin/sh";

const std::string archive = history_test::archive({
    call_at("Corvanet", "00417", "26/12/18", "10:00:00"),
    call_at("Tidewire", "00961", "26/12/19", "11:00:00", "Fr"),
});

const std::string now = "--now=2026-12-20T12:00";

// The shell's words that start nethist with `args`.
std::string nethist_command(const std::vector<std::string>& args) {
    return e2e::shell_command(nethist, args);
}

// What nethist writes with `option` naming a regular file, and `more`.
std::string written_to_a_file(const std::string& option, const std::string& more) {
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    const e2e::run_result run = e2e::run(nethist, {option, "out.file", more}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return e2e::read_file(dir.path() / "out.file");
}

TEST(NethistDevices, AnOutputIntoAPipeOrAFifoIsWrittenIntoIt) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "/dev/stdout and FIFOs are what POSIX systems have";
    }
    const std::string page = written_to_a_file("--html", "--by=node");
    const std::string metrics = written_to_a_file("--prometheus", now);
    ASSERT_NE(page, "");
    const struct {
        std::string script;
        std::string file; // left in the directory
        std::string expected;
    } cases[] = {
        {nethist_command({"--html", "/dev/stdout", "--by=node"}) + "| cat > got", "got", page},
        {"mkfifo m.fifo && { cat m.fifo > got & " +
             nethist_command({"--prometheus", "m.fifo", now}) + "; wait; rm m.fifo; }",
         "got", metrics},
        {nethist_command({"--prometheus", "/dev/null", now}), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        e2e::scratch_dir dir;
        dir.write("netlog.vtb", archive);
        const e2e::run_result run = e2e::run(shell, {"-c", c.script}, dir.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        e2e::file_map expected = {{"netlog.vtb", archive}};
        if (!c.file.empty()) {
            expected[c.file] = c.expected;
        }
        EXPECT_EQ(dir.files(), expected);
    }
}

TEST(NethistDevices, TheWindowsDevicesAreWrittenIntoAndNoFileIsMade) {
    if (!e2e::windows_programs()) {
        GTEST_SKIP() << "NUL and CON are devices of Windows";
    }
    for (const char* device : {"NUL", "\\\\.\\NUL", "nul"}) {
        SCOPED_TRACE(device);
        e2e::scratch_dir dir;
        dir.write("netlog.vtb", archive);
        const e2e::run_result run = e2e::run(nethist, {"--prometheus", device, now}, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(dir.files(), (e2e::file_map{{"netlog.vtb", archive}}));
    }
    // CON is the console: Wine gives the program one when it runs on a terminal.
    if (!fs::exists("/usr/bin/script")) {
        GTEST_SKIP() << "script (util-linux) is not installed: no terminal for CON";
    }
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    const e2e::run_result run = e2e::run(
        "/usr/bin/script",
        {"-qec", nethist_command({"--html", "CON", "--by", "node"}), "/dev/null"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("<!DOCTYPE html>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("</html>"), std::string::npos);
    EXPECT_EQ(dir.files(), (e2e::file_map{{"netlog.vtb", archive}}));
    // Standard output on the console goes through the console's wide calls: a name beyond ASCII
    // (in code page 437 in the archive) reaches the terminal as its UTF-8.
    dir.write("netlog.vtb",
              history_test::archive({call_at("Z\x81rich", "00417", "26/12/18", "10:00:00")}));
    const e2e::run_result shown =
        e2e::run("/usr/bin/script", {"-qec", nethist_command({"--csv"}), "/dev/null"}, dir.path(),
                 {{"LANG", "C.UTF-8"}});
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find(",Z\xC3\xBCrich,"), std::string::npos) << shown.out;
}

// "-" is standard input, a pipe here: every output reads the same calls as from the file.
TEST(NethistDevices, AHyphenReadsTheArchiveFromStandardInput) {
    const std::vector<std::vector<std::string>> runs = {
        {"--csv"}, {"--check", now}, {"--by", "node"}};
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args[0]);
        e2e::scratch_dir dir;
        dir.write("netlog.vtb", archive);
        const e2e::run_result from_file = e2e::run(nethist, args, dir.path());
        std::vector<std::string> with_hyphen = args;
        with_hyphen.emplace_back("-");
        const e2e::run_result piped =
            e2e::run(shell, {"-c", "cat netlog.vtb | " + nethist_command(with_hyphen)}, dir.path());
        EXPECT_EQ(piped.status, from_file.status);
        EXPECT_EQ(piped.err, "");
        // The summary's heading names the file read.
        // run() gives the Windows program's text back with LF, a shell's output as it came.
        std::string expected = from_file.out;
        if (const std::size_t at = expected.find("** netlog.vtb"); at != std::string::npos) {
            expected.replace(at, 13, "** -");
        }
        EXPECT_EQ(e2e::written_text(piped.out), expected);
    }
}

// --vtb takes the records of a pipe, which it cannot read again, into a temporary file of its own:
// merged with a file's, out of order and with a record of both, they are written as from files.
TEST(NethistDevices, AHyphenMergesIntoAnArchiveWritten) {
    const std::string first = call_at("Corvanet", "00417", "26/12/17", "09:00:00").bytes();
    const std::string second = call_at("Meshlink", "00731", "26/12/18", "10:00:00").bytes();
    const std::string third = call_at("Tidewire", "00961", "26/12/19", "11:00:00").bytes();
    e2e::scratch_dir dir;
    dir.write("piped.vtb", third + first);
    dir.write("netlog.vtb", second + third);
    const e2e::run_result piped = e2e::run(
        shell,
        {"-c", "cat piped.vtb | " + nethist_command({"--vtb", "all.vtb", "-", "netlog.vtb"})},
        dir.path());
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(e2e::written_text(piped.err), "nethist: 1 record was read twice and written once\n");
    EXPECT_EQ(e2e::read_file(dir.path() / "all.vtb"), first + second + third);
}

} // namespace
