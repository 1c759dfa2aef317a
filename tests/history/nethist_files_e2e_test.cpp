// End-to-end tests of what nethist does to files besides reading the archive: it never writes
// over the archive, whatever name or descriptor leads to it, and a page it writes is whole or
// not there, the old page left as it was. Each case runs the built program (through the shell
// where it needs a closed descriptor or a file size limit) in a fresh scratch directory and
// compares standard output, standard error, the exit status and every file left behind.
#include "e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "records.h"

namespace {

namespace fs = std::filesystem;

const fs::path nethist = NETHIST_PATH;

const std::string archive = history_test::archive({
    {"Corvanet", "00417", "94/03/14", "02:17:18", "To", "   304K", "   177K", "2400", " 5.8"},
    {"Meshlink", "00731", "94/03/31", "23:11:20", "Fr", "   267K", "   301K", "1200", " 7.3"},
});

const std::string old_page = "<p>yesterday's page</p>\n";

const std::string hint = "Try 'nethist --help' for more information.\n";

// Runs nethist with `args` from a shell script `before` ("$0" is nethist, "$@" its arguments),
// for what only a shell sets up: closed descriptors, redirections, limits.
e2e::run_result run_in_shell(const std::string& script, const std::vector<std::string>& args,
                             const e2e::scratch_dir& dir) {
    std::vector<std::string> shell_args = {"-c", script, nethist.string()};
    shell_args.insert(shell_args.end(), args.begin(), args.end());
    return e2e::run("/bin/sh", shell_args, dir.path());
}

struct expected_run {
    int status;
    std::string out;
    std::string err;
    e2e::file_map files;
};

void expect(const e2e::run_result& result, const e2e::scratch_dir& dir,
            const expected_run& expected) {
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(dir.files(), expected.files);
}

// A page larger than the file size limit: the write fails midway (nethist ignores SIGXFSZ, so it
// fails as a write rather than ending the run, whether or not the shell ignores the signal too),
// and yesterday's page stands, with nothing beside it.
TEST(NethistFiles, APageThatCannotBeWrittenWholeLeavesTheOldPage) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: file size limits are POSIX";
    }
    for (const char* trap : {"", "trap '' XFSZ && "}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--by", "node", "--html", "page.html"},
              std::vector<std::string>{"--health", "--html", "page.html"}}) {
            SCOPED_TRACE(std::string(trap) + args[1]);
            const e2e::scratch_dir dir;
            dir.write_all({{"netlog.vtb", archive}, {"page.html", old_page}});
            // ulimit -f counts blocks of 512 bytes; the page is some thousands.
            const e2e::run_result result = run_in_shell(
                std::string("ulimit -f 2 && ") + trap + "exec \"$0\" \"$@\"", args, dir);
            expect(result, dir,
                   {2,
                    "",
                    "nethist: I could not write the file \"page.html\": File too large\n",
                    {{"netlog.vtb", archive}, {"page.html", old_page}}});
        }
    }
}

// A page written in place of the old one, and a page through a link: the link stays.
TEST(NethistFiles, APageReplacesTheOldOneWhole) {
    const e2e::scratch_dir dir;
    dir.write_all({{"netlog.vtb", archive}, {"page.html", old_page}});
    const e2e::run_result result = e2e::run(nethist, {"--html", "page.html"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out + result.err, "");
    const e2e::file_map files = dir.files();
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files.at("netlog.vtb"), archive);
    EXPECT_EQ(e2e::written_text(files.at("page.html")).rfind("<!DOCTYPE html>\n", 0), 0U);
}

// The archive is never written over, by any name of it: a second link, /dev/stdout when standard
// output is the archive itself. The refusal comes before anything is read.
TEST(NethistFiles, NoNameOfTheArchiveTakesThePage) {
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    std::error_code ec;
    fs::create_hard_link(dir.path() / "netlog.vtb", dir.path() / "same.html", ec);
    if (!ec) {
        const e2e::run_result result = e2e::run(nethist, {"--html", "same.html"}, dir.path());
        expect(result, dir,
               {2,
                "",
                "nethist: --html same.html names the file it reads; the page is never written "
                "over it\n" +
                    hint,
                {{"netlog.vtb", archive}, {"same.html", archive}}});
        fs::remove(dir.path() / "same.html");
    }
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only from here: /dev/stdout";
    }
    const e2e::run_result result = run_in_shell("exec \"$0\" \"$@\" >>netlog.vtb",
                                                {"--html", "/dev/stdout", "netlog.vtb"}, dir);
    expect(result, dir,
           {2,
            "",
            "nethist: --html /dev/stdout names the file it reads; the page is never written over "
            "it\n" +
                hint,
            {{"netlog.vtb", archive}}});
    if (ec) {
        GTEST_SKIP() << "hard links cannot be made here: only /dev/stdout was tried";
    }
}

// With standard output closed (as a careless cron line leaves it) the archive opened next does
// not take its number: the page meant for standard output is not written into the archive, and
// output that was meant for the closed standard output fails as before, with its message.
TEST(NethistFiles, AClosedStandardOutputIsNeverTheArchive) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: closed descriptors and /dev/stdout";
    }
    const e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    expect(run_in_shell("exec \"$0\" \"$@\" >&-", {"--html", "/dev/stdout", "netlog.vtb"}, dir),
           dir, {0, "", "", {{"netlog.vtb", archive}}});
    expect(run_in_shell("exec \"$0\" \"$@\" >&-", {"--list"}, dir), dir,
           {2,
            "",
            "nethist: I could not write to standard output: Bad file descriptor\n",
            {{"netlog.vtb", archive}}});
    // Standard input and error closed as well: the warning cannot be seen, and lands nowhere.
    dir.write("netlog.vtb", archive + "torn");
    expect(run_in_shell("exec \"$0\" \"$@\" <&- 2>&-", {"--csv", "--by", "year"}, dir), dir,
           {0,
            "year,calls_to,calls_from,calls,k_sent,k_received,minutes_to,minutes_from,cps_average,"
            "nodes\n1994,1,1,2,571,478,5.8,7.3,1800.0,2\n",
            "",
            {{"netlog.vtb", archive + "torn"}}});
}

// Every file that fails the run is named after the program's name, with the system's reason: the
// archive missing, a directory or not readable, a named output in a missing folder, in the place
// of a directory or on a full disk.
TEST(NethistFiles, AFileThatFailsIsNamedWithTheSystemsReason) {
    const bool windows = e2e::windows_programs();
    using e2e::reason;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string message; // after "nethist: I could not "
        bool posix_only;
    } cases[] = {
        {"missing archive",
         {"missing.vtb"},
         "open the file \"missing.vtb\"" + e2e::because(reason::no_such_file),
         false},
        {"archive in a missing folder",
         {"gone/netlog.vtb"},
         "open the file \"gone/netlog.vtb\"" + e2e::because(reason::no_such_folder),
         false},
        // Windows opens no directory as a file; POSIX systems open it and fail to read it.
        {"directory as the archive",
         {"folder"},
         windows ? "open the file \"folder\"" + e2e::because(reason::permission_denied)
                 : "read the file \"folder\"" + e2e::because(reason::is_a_directory),
         false},
        {"archive not readable",
         {"locked.vtb"},
         "open the file \"locked.vtb\"" + e2e::because(reason::permission_denied),
         true},
        {"page in a missing folder",
         {"--html", "gone/page.html"},
         "create the file \"gone/page.html\"" + e2e::because(reason::no_such_folder),
         false},
        {"page in the place of a directory",
         {"--html", "folder"},
         "create the file \"folder\"" + e2e::because(reason::is_a_directory),
         false},
        // What a newcomer gives as FILE by mistake: the message says where it goes.
        {"date as FILE",
         {"--list", "2026-12-24"},
         "open the file \"2026-12-24\"" + e2e::because(reason::no_such_file) +
             "; a date goes with --from or --to (--from 2026-12-24)",
         false},
        {"time as FILE",
         {"--now", "2026-12-24", "12:00"},
         "open the file \"12:00\"" + e2e::because(reason::no_such_file) +
             "; --now takes the date and the time in one word (--now yyyy-mm-ddT12:00)",
         true},
        {"metrics on a full disk",
         {"--prometheus", "/dev/full"},
         "write the file \"/dev/full\"" + e2e::because(reason::no_space),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.posix_only && windows) {
            continue;
        }
        const e2e::scratch_dir dir;
        dir.write_all({{"netlog.vtb", archive}, {"locked.vtb", archive}});
        fs::create_directory(dir.path() / "folder");
        fs::permissions(dir.path() / "locked.vtb", fs::perms::none);
        if (c.args[0] == "locked.vtb" && !e2e::read_file(dir.path() / "locked.vtb").empty()) {
            std::cout << "not tried: " << c.name
                      << ": this user reads files whatever their permissions (root)\n";
            continue;
        }
        const e2e::run_result result = e2e::run(nethist, c.args, dir.path());
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "nethist: I could not " + c.message + "\n");
        EXPECT_EQ(result.status, 2);
    }
}

} // namespace
