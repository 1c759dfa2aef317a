// End-to-end tests of nethist on damaged archives: records that lost their place (a byte lost or
// added shifts every record after it), and nethist --verify, which reports every kind of damage.
// Each case runs the program in a fresh scratch directory and compares standard output, standard
// error, the exit status and every file left behind, byte for byte.
#include "e2e.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::record;

const fs::path nethist = NETHIST_PATH;
const fs::path netcollect = NETCOLLECT_PATH;
const fs::path examples = EXAMPLES_DIR;

struct expected_run {
    int status;
    std::string out;
    std::string err;
};

// Runs nethist on the files and checks its output and that it changed none of them.
void expect_run(const e2e::file_map& files, const std::vector<std::string>& args,
                const expected_run& expected) {
    e2e::scratch_dir dir;
    dir.write_all(files);
    const e2e::run_result result = e2e::run(nethist, args, dir.path());
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(dir.files(), files);
}

// The archive netcollect makes of the sample daily logs: 33 calls of three days.
std::string sample_archive() {
    e2e::scratch_dir dir;
    for (const char* name : {"netdat2.log", "netdat1.log", "netdat0.log"}) {
        dir.write(name, e2e::read_file(examples / name));
    }
    const e2e::run_result collected = e2e::run(netcollect, {}, dir.path());
    EXPECT_EQ(collected.status, 0) << collected.err;
    return e2e::read_file(dir.path() / "netlog.vtb");
}

const std::string list_heading =
    "Date       Time     Dir  Node  Network          K-Sent   K-Recd Av.cps Minutes\n";

// The first ten calls of the sample, as --list shows them.
const std::string sample_first_ten =
    "1994-03-14 02:17:18 To   00961 Tidewire            304      177   2400     5.8\n"
    "1994-03-14 04:11:20 From 00731 Meshlink            267      301   1200     7.3\n"
    "1994-03-14 04:51:55 From 02007 Tidewire            647      107   1420     9.0\n"
    "1994-03-14 06:00:53 From 01204 Meshlink             29       30    960     1.1\n"
    "1994-03-14 07:59:43 To   00961 Tidewire            477       51   1420    10.0\n"
    "1994-03-14 08:25:17 To   00417 Corvanet            894      641   1200    17.3\n"
    "1994-03-14 10:19:54 To   02007 Tidewire            834      795   2400    15.6\n"
    "1994-03-14 11:44:09 From 00731 Meshlink             94      455    960    14.4\n"
    "1994-03-14 13:42:03 From 00088 Meshlink             48       78    960     5.6\n"
    "1994-03-14 16:01:34 To   00417 Corvanet           1406      730   2400    15.0\n";

// One byte lost at offset 600 shifts the eleventh record and all after it: they are no records,
// and the warning says where they begin, before the torn tail that the shift leaves.
TEST(NethistLostPlaces, OneByteLostShiftsTheRestAndTheWarningSaysWhere) {
    std::string shifted = sample_archive();
    ASSERT_EQ(shifted.size(), 33u * 60);
    shifted.erase(600, 1);
    expect_run({{"netlog.vtb", shifted}}, {"--list"},
               {0, list_heading + sample_first_ten,
                "nethist: warning: 22 records of \"netlog.vtb\" have lost their place from byte "
                "600 on (a byte lost or added before them) and were left out\n"
                "nethist: warning: \"netlog.vtb\" ends in 59 bytes that are not a whole record; "
                "they were left out\n"});
}

// Stamps whose separators are not "/" and ":" are no records either, and never pass into
// net.log lines as dates; each run of them is named where it begins.
TEST(NethistLostPlaces, StampsWithOtherSeparatorsAreNoRecords) {
    std::vector<record> records(5);
    records[1].date = "94x03x05";
    records[3].time = "12a00b00";
    records[4].date = "94/03/15";
    const std::string line =
        "03/14/94 12:00:00 To 00417     304K     177K  2400 cps  5.8 min  Corvanet\n";
    expect_run({{"netlog.vtb", history_test::archive(records)}}, {"--net-log"},
               {0,
                line + line +
                    "03/15/94 12:00:00 To 00417     304K     177K  2400 cps  5.8 min  Corvanet\n",
                "nethist: warning: 2 records of \"netlog.vtb\" have lost their place in 2 runs, "
                "from bytes 60 and 180 on (a byte lost or added before them) and were left out\n"});
    records[2].date = "9/403/15";
    records[1].date = records[3].date = records[4].date = "94-03-01";
    records[0].time = "12.00.00";
    expect_run({{"netlog.vtb", history_test::archive(records)}}, {"--net-log"},
               {0, "",
                "nethist: warning: 5 records of \"netlog.vtb\" have lost their place from byte 0 "
                "on (a byte lost or added before them) and were left out\n"});
}

// The sample as netcollect collects it is whole: nothing to report, exit status 0.
TEST(NethistVerify, TheSampleIsClean) {
    expect_run({{"netlog.vtb", sample_archive()}}, {"--verify"},
               {0,
                "\"netlog.vtb\": 33 records of 60 bytes, 33 calls from 1994-03-14 to "
                "1994-03-16\n"
                "no damage found\n",
                ""});
}

record call_on(const char* date, const char* time = "12:00:00") {
    record r;
    r.date = date;
    r.time = time;
    return r;
}

// An archive with damage of every kind: a call of no real date, a direction and a kilobyte
// field that do not read, an amount that cannot be right, no call for five days, two records
// appended twice (which steps back in time), and at the end a record shifted by a lost byte and
// the torn tail that the shift leaves.
std::string damaged_archive() {
    std::vector<record> r = {call_on("94/03/01"),
                             call_on("94/03/02"),
                             call_on("94/02/30"),
                             call_on("94/03/03"),
                             call_on("94/03/03", "13:00:00"),
                             call_on("94/03/04"),
                             call_on("94/03/10")};
    r[3].direction = "Xx";
    r[4].sent = "   abcK";
    r[5].received = "  -500K";
    r.push_back(r[5]);
    r.push_back(r[6]);
    r.push_back(call_on("94/03/11"));
    std::string shifted = call_on("94/03/11", "13:00:00").bytes() + call_on("94/03/12").bytes();
    shifted.erase(5, 1);
    return history_test::archive(r) + shifted;
}

TEST(NethistVerify, EveryKindOfDamageWithItsPlaces) {
    expect_run(
        {{"netlog.vtb", damaged_archive()}}, {"--verify"},
        {1,
         "\"netlog.vtb\": 11 records of 60 bytes and 59 bytes more, 9 calls from 1994-03-01 to "
         "1994-03-11\n"
         "torn tail: the last 59 bytes (from byte 660) are not a whole record\n"
         "lost their place: 1 record in 1 run (a byte lost or added before each run)\n"
         "  record 11 (byte 600): 1 record\n"
         "no real date or time: 1 call\n"
         "  record 3 (byte 120): stamp \"94/02/3012:00:00\"\n"
         "fields that do not read: 2 calls\n"
         "  record 4 (byte 180): direction \"Xx\"\n"
         "  record 5 (byte 240): kilobytes sent \"   abcK\"\n"
         "amounts that cannot be right: 2 calls\n"
         "  record 6 (byte 300): kilobytes received \"  -500K\"\n"
         "  record 8 (byte 420): kilobytes received \"  -500K\"\n"
         "appended twice: 1 run of 2 records the same as earlier ones\n"
         "  record 8 (byte 420): 2 records, the same as from record 6\n"
         "out of time order: 1 call older than the call before, the largest step back 6 days "
         "00:00:00 at record 8\n"
         "  record 8 (byte 420): 6 days 00:00:00 back\n"
         "gaps of more than 3 days: 1\n"
         "  1994-03-05 to 1994-03-09 (5 days without a call)\n"
         "damage of 8 kinds found\n",
         ""});
}

// The same for scripts: one JSON document, the bytes of the archive as JSON strings.
TEST(NethistVerify, TheReportAsJson) {
    expect_run(
        {{"netlog.vtb", damaged_archive()}}, {"--verify", "--json"},
        {1,
         "{\"format\":\"nethist-verify/1\",\n"
         "\"file\":\"netlog.vtb\",\"bytes\":719,\"records\":11,\"calls\":9,"
         "\"first_date\":\"1994-03-01\",\"last_date\":\"1994-03-11\",\"clean\":false,\n"
         "\"torn_bytes\":59,\n"
         "\"lost_place\":{\"count\":1,\"listed\":[{\"record\":11,\"offset\":600,\"records\":1}],"
         "\"records\":1},\n"
         "\"bad_stamps\":{\"count\":1,\"listed\":[{\"record\":3,\"offset\":120,\"field\":\"stamp\","
         "\"text\":\"94/02/3012:00:00\"}]},\n"
         "\"unreadable_fields\":{\"count\":2,\"listed\":[{\"record\":4,\"offset\":180,"
         "\"field\":\"direction\",\"text\":\"Xx\"},{\"record\":5,\"offset\":240,\"field\":\"k_"
         "sent\","
         "\"text\":\"   abcK\"}]},\n"
         "\"wrong_amounts\":{\"count\":2,\"listed\":[{\"record\":6,\"offset\":300,"
         "\"field\":\"k_received\",\"text\":\"  -500K\"},{\"record\":8,\"offset\":420,"
         "\"field\":\"k_received\",\"text\":\"  -500K\"}]},\n"
         "\"doubled_runs\":{\"count\":1,\"listed\":[{\"record\":8,\"offset\":420,\"records\":2,"
         "\"copy_of\":6}],\"records\":2},\n"
         "\"out_of_order\":{\"count\":1,\"listed\":[{\"record\":8,\"offset\":420,"
         "\"seconds_back\":518400}],\"largest_step_back\":{\"record\":8,\"offset\":420,"
         "\"seconds_back\":518400}},\n"
         "\"gaps\":{\"count\":1,\"listed\":[{\"first_date\":\"1994-03-05\",\"last_date\":"
         "\"1994-03-09\",\"days\":5}],\"more_than_days\":3}\n"
         "}\n",
         ""});
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", sample_archive());
    const e2e::run_result clean = e2e::run(nethist, {"--verify", "--json"}, dir.path());
    EXPECT_EQ(clean.status, 0);
    EXPECT_NE(clean.out.find("\"clean\":true"), std::string::npos) << clean.out;
}

// Of each kind the first five places are listed and the rest counted; --gap sets the longest
// run of days without a call that is no damage; bytes of the archive are shown escaped.
TEST(NethistVerify, FirstFiveListedTheRestCountedAndTheGapLimit) {
    std::vector<record> r;
    for (const char* day : {"01", "02", "03", "04", "05", "06", "07"}) {
        r.push_back(call_on((std::string("94/03/") + day).c_str()));
        r.back().direction = "\x1b[";
    }
    r.push_back(call_on("94/03/09"));
    const std::string listed = "  record %d (byte %d): direction \"\\x1b[\"\n";
    std::string out = "\"netlog.vtb\": 8 records of 60 bytes, 8 calls from 1994-03-01 to "
                      "1994-03-09\n"
                      "fields that do not read: 7 calls\n";
    for (int i = 0; i < 5; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, listed.c_str(), i + 1, i * 60);
        out += line;
    }
    out += "  and 2 more\n";
    expect_run({{"netlog.vtb", history_test::archive(r)}}, {"--verify"},
               {1, out + "damage of 1 kind found\n", ""});
    expect_run({{"netlog.vtb", history_test::archive(r)}}, {"--verify", "--gap", "0"},
               {1,
                out + "gaps of more than 0 days: 1\n"
                      "  1994-03-08 to 1994-03-08 (1 day without a call)\n"
                      "damage of 2 kinds found\n",
                ""});
}

TEST(NethistVerify, AnArchiveThatCannotBeReadAndOptionsThatDoNotGoWithIt) {
    expect_run({}, {"--verify"}, {2, "", "I could not open the file \"netlog.vtb\"\n"});
    const std::string hint = "Try 'nethist --help' for more information.\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--gap", "5"}, "--gap goes with --verify"},
        {{"--verify", "--gap", "-1"}, "invalid number of days '-1' (0 to 36524)"},
        {{"--verify", "--gap", "36525"}, "invalid number of days '36525' (0 to 36524)"},
        {{"--verify", "--list"}, "--verify checks the whole archive: it does not go with --list"},
        {{"--verify", "--by", "day"},
         "--verify checks the whole archive: it does not go with --by"},
        {{"--verify", "--from", "94"},
         "--verify checks the whole archive: it does not go with --from"},
    };
    for (const auto& c : cases) {
        expect_run({}, c.args, {2, "", "nethist: " + c.message + "\n" + hint});
    }
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only from here: Windows opens no directory as a file to read";
    }
    e2e::scratch_dir dir;
    fs::create_directory(dir.path() / "netlog.vtb");
    const e2e::run_result result = e2e::run(nethist, {"--verify"}, dir.path());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "I could not read the file \"netlog.vtb\"\n");
    EXPECT_EQ(result.status, 2);
}

// A run of nethist --csv with `threads` threads on `archive`, whose output is a pipe that is not
// read until the archive has been cut to `kept` bytes: the run fills the pipe and waits, within
// the first dozen segments, and reads on after the cut.
e2e::run_result csv_of_archive_cut_while_read(const fs::path& archive, std::uintmax_t kept,
                                              const char* threads) {
    int out[2];
    int err[2];
    e2e::run_result result;
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "no pipes";
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "no fork";
        return result;
    }
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        if (chdir(archive.parent_path().c_str()) == 0) {
            setenv("NETHIST_THREADS", threads, 1);
            execl(nethist.c_str(), "nethist", "--csv", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // The first bytes on the pipe: the archive is open and being read.
    pollfd ready{out[0], POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 30000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fs::resize_file(archive, kept);
    const auto drain = [](int fd) {
        std::string text;
        char buffer[65536];
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(fd);
        return text;
    };
    result.out = drain(out[0]);
    result.err = drain(err[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// An archive cut while it is read is no whole archive: read on, the run finds the file shorter
// than when it was opened and exits 2 naming the file. What it wrote is the lines of whole
// segments of 1024 calls before the cut: with one thread all 48 of them, with eight those done
// before a thread met the cut.
TEST(NethistCut, AnArchiveCutWhileReadEndsTheRunWithAnError) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: the run's output is a pipe held full";
    }
    std::string bytes;
    std::string lines = "date,time,direction,node,network,k_sent,k_received,cps,minutes\n";
    std::vector<std::size_t> segment_ends = {lines.size()};
    for (int i = 0; i < 100000; ++i) {
        record r;
        char text[96];
        std::snprintf(text, sizeof text, "%05d", i);
        r.node = text;
        bytes += r.bytes();
        std::snprintf(text, sizeof text, "1994-03-14,12:00:00,To,%05d,Corvanet,304,177,2400,5.8\n",
                      i);
        lines += text;
        if ((i + 1) % 1024 == 0) {
            segment_ends.push_back(lines.size());
        }
    }
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        e2e::scratch_dir dir;
        dir.write("netlog.vtb", bytes);
        const e2e::run_result r =
            csv_of_archive_cut_while_read(dir.path() / "netlog.vtb", 50000 * 60, threads);
        EXPECT_EQ(r.err, "I could not read the file \"netlog.vtb\"\n");
        EXPECT_EQ(r.status, 2);
        std::size_t whole = 0;
        while (whole < segment_ends.size() && segment_ends[whole] < r.out.size()) {
            ++whole;
        }
        EXPECT_TRUE(whole < segment_ends.size() && segment_ends[whole] == r.out.size() &&
                    lines.compare(0, r.out.size(), r.out) == 0)
            << "wrote " << r.out.size() << " bytes, not the heading and whole segments";
        EXPECT_LE(whole, 48u);
        if (std::string_view(threads) == "1") {
            EXPECT_EQ(whole, 48u);
        }
    }
}

} // namespace
