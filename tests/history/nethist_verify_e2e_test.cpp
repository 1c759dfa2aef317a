// End-to-end tests of nethist on damaged archives: records shifted by a byte lost or added, found
// where they stand by every output, NUL bytes and damaged stamps left out, and nethist --verify,
// which reports every kind of damage, the same from any number of threads and from a pipe.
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

#include "nethist_run.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::expect_run;
using history_test::record;

const fs::path nethist = NETHIST_PATH;
const fs::path netcollect = NETCOLLECT_PATH;
const fs::path examples = EXAMPLES_DIR;

// The archive netcollect makes of the sample daily logs: 33 calls of three days.
std::string sample_archive() {
    e2e::scratch_dir dir;
    dir.write_all(e2e::sample_logs(examples));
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

// One byte lost at offset 600 shifts the eleventh record and all after it: the eleventh is
// left out, every other record is read where it now stands, and the warning says where.
TEST(NethistLostPlaces, OneByteLostCostsTheRecordItHitAndTheRestIsRead) {
    const std::string sample = sample_archive();
    ASSERT_EQ(sample.size(), 33u * 60);
    std::string shifted = sample;
    shifted.erase(600, 1);
    std::string without_eleventh = sample;
    without_eleventh.erase(600, 60);
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", without_eleventh);
    const e2e::run_result expected = e2e::run(nethist, {"--list"}, dir.path());
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(expected.out.substr(0, list_heading.size() + sample_first_ten.size()),
              list_heading + sample_first_ten);
    expect_run({{"netlog.vtb", shifted}}, {"--list"},
               {0, expected.out,
                "nethist: warning: the records of \"netlog.vtb\" are shifted from byte 600 by 1 "
                "byte lost; they were read where they stand, and the damaged record before them "
                "(59 bytes) left out\n"});
}

// Names whose "/" and ":" stand where a stamp's would one place off ("x/ab/cdef:gh:i") make no
// record: after a byte lost in the fifth of 20 records, the other 19 are read where they stand.
TEST(NethistLostPlaces, NamesOfStampsPunctuationAfterALostByte) {
    std::vector<record> records(20);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].network = "x/ab/cdef:gh:i";
        records[i].time = "12:" + std::string(1, static_cast<char>('0' + i / 10)) +
                          static_cast<char>('0' + i % 10) + ":00";
    }
    std::string shifted = history_test::archive(records);
    shifted.erase(4 * 60 + 5, 1);
    records.erase(records.begin() + 4);
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", history_test::archive(records));
    const e2e::run_result expected = e2e::run(nethist, {"--net-log"}, dir.path());
    ASSERT_EQ(expected.status, 0);
    expect_run({{"netlog.vtb", shifted}}, {"--net-log"},
               {0, expected.out,
                "nethist: warning: the records of \"netlog.vtb\" are shifted from byte 240 by 1 "
                "byte lost; they were read where they stand, and the damaged record before them "
                "(59 bytes) left out\n"});
    expect_run({{"netlog.vtb", shifted}}, {"--verify"},
               {1,
                "\"netlog.vtb\": 19 records of 60 bytes and 59 bytes more, 19 calls from "
                "1994-03-14 to 1994-03-14\n"
                "shifted records: 1 shift (a byte lost or added), the records after each read "
                "where they stand and the damaged record before it left out (59 bytes)\n"
                "  record 5 (byte 240): 1 byte lost, 59 bytes left out, then 15 records read where "
                "they stand\n"
                "damage of 1 kind found\n",
                ""});
}

// An archive that lost its first byte: its first record is the damaged one, every other is read
// where it stands, and no call is read from the bytes in between.
TEST(NethistLostPlaces, AnArchiveThatLostItsFirstByte) {
    const std::string sample = sample_archive();
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", sample.substr(60));
    const e2e::run_result expected = e2e::run(nethist, {"--net-log"}, dir.path());
    ASSERT_EQ(expected.status, 0);
    expect_run({{"netlog.vtb", sample.substr(1)}}, {"--net-log"},
               {0, expected.out,
                "nethist: warning: the records of \"netlog.vtb\" are shifted from byte 0 by 1 "
                "byte lost; they were read where they stand, and the damaged record before them "
                "(59 bytes) left out\n"});
}

// Stamps whose separators are not "/" and ":" are no records, and never pass into net.log lines
// as dates; each run of them is named where it begins.
TEST(NethistLostPlaces, StampsWithOtherSeparatorsAreNoRecords) {
    std::vector<record> records(5);
    records[1].date = "94x03x05";
    records[3].time = "12a00b00";
    records[4].date = "94/03/15";
    const std::string line =
        "03/14/94 12:00:00 To 00417     304K     177K  2400 cps  5.8 min  Corvanet\n";
    expect_run(
        {{"netlog.vtb", history_test::archive(records)}}, {"--net-log"},
        {0,
         line + line +
             "03/15/94 12:00:00 To 00417     304K     177K  2400 cps  5.8 min  Corvanet\n",
         "nethist: warning: 2 records of \"netlog.vtb\" have a damaged stamp, in 2 runs from "
         "bytes 60 and 180 on, and were left out\n"});
    records[2].date = "9/403/15";
    records[1].date = records[3].date = records[4].date = "94-03-01";
    records[0].time = "12.00.00";
    expect_run(
        {{"netlog.vtb", history_test::archive(records)}}, {"--net-log"},
        {2, "",
         "nethist: \"netlog.vtb\" is no archive of calls: not one of its 5 records of 60 bytes "
         "has a call's date and time where netcollect writes them\n"});
}

// README's examples of link health, run on the sample as README says: its table shows a node
// of each state, and the output is the one README shows, line for line.
TEST(NethistReadme, TheHealthExampleIsTheSamplesOwn) {
    const std::string readme = e2e::read_file(examples / ".." / "README.md");
    const std::string command =
        "    $ nethist --health --now 1994-03-17T06:30 --warn 1.5 --crit 2.5\n";
    const std::size_t begin = readme.find(command);
    ASSERT_NE(begin, std::string::npos) << "README has no health example on the sample";
    std::string shown;
    for (std::size_t at = begin + command.size(); readme.compare(at, 4, "    ") == 0;) {
        const std::size_t end = readme.find('\n', at);
        shown += readme.substr(at + 4, end + 1 - at - 4);
        at = end + 1;
    }
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", sample_archive());
    const e2e::run_result result = e2e::run(
        nethist, {"--health", "--now", "1994-03-17T06:30", "--warn", "1.5", "--crit", "2.5"},
        dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, shown);
    for (const char* state : {" CRITICAL\n", " WARNING\n", " OK\n"}) {
        EXPECT_NE(shown.find(state), std::string::npos) << state;
    }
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
// appended twice (which steps back in time), and at the end a record that lost a byte (the next
// one read where it stands), one whose stamp is damaged, 120 NUL bytes and a torn tail.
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
    return history_test::archive(r) + shifted + call_on("94x03x12").bytes() +
           call_on("94/03/12", "13:00:00").bytes() + std::string(120, '\0') +
           call_on("94/03/12", "14:00:00").bytes() + call_on("94/03/12").bytes().substr(0, 20);
}

TEST(NethistVerify, EveryKindOfDamageWithItsPlaces) {
    expect_run(
        {{"netlog.vtb", damaged_archive()}}, {"--verify"},
        {1,
         "\"netlog.vtb\": 13 records of 60 bytes and 259 bytes more, 12 calls from 1994-03-01 "
         "to 1994-03-12\n"
         "shifted records: 1 shift (a byte lost or added), the records after each read where they "
         "stand and the damaged record before it left out (59 bytes)\n"
         "  record 11 (byte 600): 1 byte lost, 59 bytes left out, then 3 records read where they "
         "stand\n"
         "zero runs: 120 NUL bytes in 1 run (blocks never written, as a power cut leaves them)\n"
         "  record 15 (byte 839): 120 bytes\n"
         "damaged stamps: 1 record in 1 run, in their places, whose stamps have no record's "
         "shape\n"
         "  record 13 (byte 719): 1 record\n"
         "torn tail: the last 20 bytes (from byte 1019) are not a whole record\n"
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
         "damage of 10 kinds found\n",
         ""});
}

// The same for scripts: one JSON document, the bytes of the archive as JSON strings.
TEST(NethistVerify, TheReportAsJson) {
    expect_run(
        {{"netlog.vtb", damaged_archive()}}, {"--verify", "--json"},
        {1,
         "{\"format\":\"nethist-verify/2\",\n"
         "\"file\":\"netlog.vtb\",\"bytes\":1039,\"records\":13,\"calls\":12,"
         "\"first_date\":\"1994-03-01\",\"last_date\":\"1994-03-12\",\"clean\":false,\n"
         "\"shifts\":{\"count\":1,\"listed\":[{\"record\":11,\"offset\":600,\"shift\":-1,"
         "\"left_out\":59,\"records\":3}],\"bytes\":59},\n"
         "\"zero_runs\":{\"count\":1,\"listed\":[{\"record\":15,\"offset\":839,\"bytes\":120}],"
         "\"bytes\":120},\n"
         "\"damaged_stamps\":{\"count\":1,\"listed\":[{\"record\":13,\"offset\":719,"
         "\"records\":1}],\"records\":1},\n"
         "\"torn_tail\":{\"offset\":1019,\"bytes\":20},\n"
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
    expect_run({}, {"--verify"},
               {2, "",
                "nethist: I could not open the file \"netlog.vtb\"" +
                    e2e::because(e2e::reason::no_such_file) + "\n"});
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
    EXPECT_EQ(result.err, "nethist: I could not read the file \"netlog.vtb\"" +
                              e2e::because(e2e::reason::is_a_directory) + "\n");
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
        EXPECT_EQ(r.err, "nethist: I could not read the file \"netlog.vtb\": it was cut short "
                         "while it was read\n");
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

namespace seams {

constexpr std::size_t calls = 5000;

std::vector<record> numbered_calls() {
    std::vector<record> r(calls);
    for (std::size_t i = 0; i < calls; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02zu:%02zu:%02zu", i / 3600, i / 60 % 60, i % 60);
        r[i].time = time;
        r[i].node = std::to_string(10000 + i);
    }
    return r;
}

// Damage planted near the seams of the segments that the threads of a list read (every 1,024
// records): a byte lost in the head of the record right after a seam, a byte added in the tail of
// the record right before one, a damaged stamp at one, 240 NUL bytes at one, a torn tail.
std::string damaged() {
    std::string bytes = history_test::archive(numbered_calls());
    bytes.resize(bytes.size() - 25);
    bytes.insert(4096 * 60, std::string(240, '\0'));
    bytes[3072 * 60 + 22] = 'x';
    bytes.insert(2048 * 60 - 10, "#");
    bytes.erase(1024 * 60 + 3, 1);
    return bytes;
}

// The same archive without the records the damage hit.
std::string undamaged() {
    std::vector<record> r = numbered_calls();
    for (const std::size_t hit :
         {calls - 1, std::size_t{3072}, std::size_t{2047}, std::size_t{1024}}) {
        r.erase(r.begin() + static_cast<std::ptrdiff_t>(hit));
    }
    return history_test::archive(r);
}

} // namespace seams

// Records shifted, NUL bytes and damaged stamps near the seams of the segments: every output
// reads the same calls, those the damage did not hit, with any number of threads and from a
// pipe, and says the same.
TEST(NethistLostPlaces, DamageNearTheSeamsReadTheSameByEveryThreadAndFromAPipe) {
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", seams::damaged());
    e2e::scratch_dir whole_dir;
    whole_dir.write("netlog.vtb", seams::undamaged());
    const std::string warnings =
        "nethist: warning: the records of \"netlog.vtb\" are shifted in 2 places: from byte 61440 "
        "by 1 byte lost and from byte 122819 by 1 byte added; they were read where they stand, "
        "and the damaged records before them (120 bytes) left out\n"
        "nethist: warning: \"netlog.vtb\" holds 240 bytes of NUL from byte 245760 (blocks never "
        "written, as a power cut leaves them); they were left out\n"
        "nethist: warning: 1 record of \"netlog.vtb\" has a damaged stamp from byte 184320 on, and "
        "was left out\n"
        "nethist: warning: \"netlog.vtb\" ends in 35 bytes that are not a whole record; they were "
        "left out\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--list"}, {"--json"}, {"--by", "node"}, {"--csv", "--by", "hour"}}) {
        SCOPED_TRACE(args[0]);
        const e2e::run_result whole = e2e::run(nethist, args, whole_dir.path());
        ASSERT_EQ(whole.status, 0);
        for (const char* threads : {"1", "2", "7", "64"}) {
            SCOPED_TRACE(std::string("NETHIST_THREADS=") + threads);
            const e2e::run_result run =
                e2e::run(nethist, args, dir.path(), {{"NETHIST_THREADS", threads}});
            EXPECT_TRUE(run.out == whole.out);
            EXPECT_EQ(run.err, warnings);
            EXPECT_EQ(run.status, 0);
        }
        if (e2e::windows_programs()) {
            continue; // the pipe of a shell: Linux only
        }
        std::string command = "cat netlog.vtb | \"$0\"";
        for (const std::string& arg : args) {
            command += " " + arg;
        }
        command += " /dev/stdin";
        const e2e::run_result piped_whole =
            e2e::run("/bin/sh", {"-c", command, nethist.string()}, whole_dir.path());
        const e2e::run_result piped =
            e2e::run("/bin/sh", {"-c", command, nethist.string()}, dir.path());
        EXPECT_TRUE(piped.out == piped_whole.out);
        std::string err = warnings;
        for (std::size_t at = err.find("netlog.vtb"); at != std::string::npos;
             at = err.find("netlog.vtb", at)) {
            err.replace(at, 10, "/dev/stdin");
        }
        EXPECT_EQ(piped.err, err);
        EXPECT_EQ(piped.status, 0);
    }
}

// A byte lost at 1,205 of the sample costs the record it hit: every output reads the other 32
// calls, as it reads them from the archive without that record.
TEST(NethistLostPlaces, AByteLostAt1205CostsOneCall) {
    const std::string sample = sample_archive();
    std::string shifted = sample;
    shifted.erase(1205, 1);
    std::string without = sample;
    without.erase(1200, 60);
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", shifted);
    e2e::scratch_dir whole_dir;
    whole_dir.write("netlog.vtb", without);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--list"}, {"--net-log"}, {"--by", "day"}, {"--csv", "--by", "node"}}) {
        SCOPED_TRACE(args[0]);
        const e2e::run_result whole = e2e::run(nethist, args, whole_dir.path());
        const e2e::run_result run = e2e::run(nethist, args, dir.path());
        EXPECT_EQ(run.out, whole.out);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err,
                  "nethist: warning: the records of \"netlog.vtb\" are shifted from byte 1200 by 1 "
                  "byte lost; they were read where they stand, and the damaged record before them "
                  "(59 bytes) left out\n");
    }
}

// An archive of 270,000 calls with damage of every kind planted around the seam of the segments
// that the threads of --verify check apart (262,144 records): a copy of 100 records across it,
// fields that do not read on both sides, a step back, a damaged stamp, NUL bytes, a lost byte and
// a torn tail.
std::string archive_across_the_seam() {
    constexpr std::size_t seam = 262144;
    std::string bytes;
    bytes.reserve(270000 * 60);
    record r;
    for (std::size_t i = 0; i < 270000; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "94/%02zu/%02zu", 1 + i / 28000, i / 1000 % 28 + 1);
        r.date = text;
        std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", i / 3600 % 24, i / 60 % 60, i % 60);
        r.time = text;
        r.node = std::to_string(10000 + i % 90000);
        r.direction = i >= seam - 3 && i < seam + 4 ? "Xx" : "To";
        bytes += r.bytes();
    }
    bytes.replace((seam + 20) * 60, 100 * 60, bytes.substr((seam - 80) * 60, 100 * 60));
    bytes[(seam + 200) * 60 + 22] = 'x';
    bytes.replace((seam + 300) * 60, 300, std::string(300, '\0'));
    bytes.erase((seam + 400) * 60 + 2, 1);
    bytes.resize(bytes.size() - 13);
    return bytes;
}

TEST(NethistVerify, TheSameReportFromEveryNumberOfThreadsAndFromAPipe) {
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive_across_the_seam());
    for (const char* json : {"", "--json"}) {
        std::vector<std::string> args = {"--verify"};
        if (*json != '\0') {
            args.emplace_back(json);
        }
        SCOPED_TRACE(args.back());
        std::string command = "cat netlog.vtb | \"$0\"";
        for (const std::string& arg : args) {
            command += " " + arg;
        }
        if (e2e::windows_programs()) {
            GTEST_SKIP() << "Linux only: the archive comes through a pipe of the shell";
        }
        e2e::run_result piped =
            e2e::run("/bin/sh", {"-c", command + " /dev/stdin", nethist.string()}, dir.path());
        EXPECT_EQ(piped.status, 1);
        const std::size_t name = piped.out.find("/dev/stdin");
        ASSERT_NE(name, std::string::npos);
        piped.out.replace(name, 10, "netlog.vtb");
        for (const char* threads : {"1", "2", "7", "64"}) {
            SCOPED_TRACE(std::string("NETHIST_THREADS=") + threads);
            const e2e::run_result run =
                e2e::run(nethist, args, dir.path(), {{"NETHIST_THREADS", threads}});
            EXPECT_EQ(run.out, piped.out);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.status, 1);
        }
    }
}

// Several files are checked each in turn, each file's damage under its name with the places in
// that file, and the verdict over all of them.
TEST(NethistVerifyFiles, EachFilesDamageUnderItsName) {
    const std::string sample = sample_archive();
    std::string first = sample.substr(0, 20 * 60);
    first.erase(600, 1);
    std::string second = sample.substr(20 * 60);
    second.insert(300, std::string(120, '\0'));
    expect_run(
        {{"a.vtb", first}, {"b.vtb", second}}, {"--verify", "a.vtb", "b.vtb"},
        {1,
         "\"a.vtb\": 19 records of 60 bytes and 59 bytes more, 19 calls from 1994-03-14 to "
         "1994-03-15\n"
         "shifted records: 1 shift (a byte lost or added), the records after each read where they "
         "stand and the damaged record before it left out (59 bytes)\n"
         "  record 11 (byte 600): 1 byte lost, 59 bytes left out, then 9 records read where they "
         "stand\n"
         "damage of 1 kind found\n"
         "\"b.vtb\": 13 records of 60 bytes and 120 bytes more, 13 calls from 1994-03-15 to "
         "1994-03-16\n"
         "zero runs: 120 NUL bytes in 1 run (blocks never written, as a power cut leaves them)\n"
         "  record 6 (byte 300): 120 bytes\n"
         "damage of 1 kind found\n"
         "damage found in 2 of 2 files\n",
         ""});
    expect_run({{"a.vtb", sample.substr(0, 20 * 60)}, {"b.vtb", sample.substr(20 * 60)}},
               {"--verify", "a.vtb", "b.vtb"},
               {0,
                "\"a.vtb\": 20 records of 60 bytes, 20 calls from 1994-03-14 to 1994-03-15\n"
                "no damage found\n"
                "\"b.vtb\": 13 records of 60 bytes, 13 calls from 1994-03-15 to 1994-03-16\n"
                "no damage found\n"
                "no damage found in 2 files\n",
                ""});
}

// The last two calls of one part appended again at the start of the next: a run appended twice
// across the files, with both files' names and places, and the mend that writes them as one.
TEST(NethistVerifyFiles, ARunAppendedTwiceAcrossTwoFiles) {
    const std::string first =
        history_test::archive({call_on("94/03/01"), call_on("94/03/02"), call_on("94/03/03")});
    const std::string second =
        history_test::archive({call_on("94/03/02"), call_on("94/03/03"), call_on("94/03/04")});
    const e2e::file_map files = {{"a.vtb", first}, {"b.vtb", second}};
    expect_run(files, {"--verify", "a.vtb", "b.vtb"},
               {1,
                "\"a.vtb\": 3 records of 60 bytes, 3 calls from 1994-03-01 to 1994-03-03\n"
                "no damage found\n"
                "\"b.vtb\": 3 records of 60 bytes, 3 calls from 1994-03-02 to 1994-03-04\n"
                "no damage found\n"
                "appended twice across files: 1 run of 2 records the same as earlier ones of the "
                "files before; mend: nethist --vtb mended.vtb a.vtb b.vtb\n"
                "  \"b.vtb\" record 1 (byte 0): 2 records, the same as from \"a.vtb\" record 2 "
                "(byte 60)\n"
                "damage found across 2 files\n",
                ""});
    const auto file_json = [](const char* name, const char* first_date, const char* last_date) {
        return std::string("{\"format\":\"nethist-verify/2\",\n\"file\":\"") + name +
               "\",\"bytes\":180,\"records\":3,\"calls\":3,\"first_date\":\"" + first_date +
               "\",\"last_date\":\"" + last_date +
               "\",\"clean\":true,\n"
               "\"shifts\":{\"count\":0,\"listed\":[],\"bytes\":0},\n"
               "\"zero_runs\":{\"count\":0,\"listed\":[],\"bytes\":0},\n"
               "\"damaged_stamps\":{\"count\":0,\"listed\":[],\"records\":0},\n"
               "\"torn_tail\":null,\n"
               "\"bad_stamps\":{\"count\":0,\"listed\":[]},\n"
               "\"unreadable_fields\":{\"count\":0,\"listed\":[]},\n"
               "\"wrong_amounts\":{\"count\":0,\"listed\":[]},\n"
               "\"doubled_runs\":{\"count\":0,\"listed\":[],\"records\":0},\n"
               "\"out_of_order\":{\"count\":0,\"listed\":[],\"largest_step_back\":null},\n"
               "\"gaps\":{\"count\":0,\"listed\":[],\"more_than_days\":3}\n}";
    };
    expect_run(files, {"--verify", "--json", "a.vtb", "b.vtb"},
               {1,
                "{\"format\":\"nethist-verify-files/1\",\"file\":\"a.vtb\",\"files\":[\"a.vtb\","
                "\"b.vtb\"],\"clean\":false,\n\"reports\":[\n" +
                    file_json("a.vtb", "1994-03-01", "1994-03-03") + ",\n" +
                    file_json("b.vtb", "1994-03-02", "1994-03-04") +
                    "],\n\"doubled_runs\":{\"count\":1,\"listed\":[{\"file\":\"b.vtb\","
                    "\"record\":1,\"offset\":0,\"records\":2,\"copy_file\":\"a.vtb\","
                    "\"copy_record\":2,\"copy_offset\":60}],\"records\":2,\"mend\":\"nethist "
                    "--vtb mended.vtb a.vtb b.vtb\"}\n}\n",
                ""});
}

// Line-ended records named in the JSON too, with their mend, which names every file read.
TEST(NethistVerifyFiles, LineEndedRecordsInTheJsonAndAMendOfEveryFile) {
    std::string ended;
    for (const record& r : {call_on("94/03/01"), call_on("94/03/02")}) {
        ended += r.bytes() + "\r\n";
    }
    expect_run({{"crlf.vtb", ended}}, {"--verify", "--json", "crlf.vtb"},
               {1,
                "{\"format\":\"nethist-verify/2\",\n"
                "\"file\":\"crlf.vtb\",\"bytes\":120,\"records\":2,\"calls\":2,"
                "\"first_date\":\"1994-03-01\",\"last_date\":\"1994-03-02\",\"clean\":false,\n"
                "\"line_ends\":{\"end\":\"CR LF\",\"record_bytes\":62,\"mend\":\"nethist --vtb "
                "mended.vtb crlf.vtb\"},\n"
                "\"shifts\":{\"count\":0,\"listed\":[],\"bytes\":0},\n"
                "\"zero_runs\":{\"count\":0,\"listed\":[],\"bytes\":0},\n"
                "\"damaged_stamps\":{\"count\":0,\"listed\":[],\"records\":0},\n"
                "\"torn_tail\":null,\n"
                "\"bad_stamps\":{\"count\":0,\"listed\":[]},\n"
                "\"unreadable_fields\":{\"count\":0,\"listed\":[]},\n"
                "\"wrong_amounts\":{\"count\":0,\"listed\":[]},\n"
                "\"doubled_runs\":{\"count\":0,\"listed\":[],\"records\":0},\n"
                "\"out_of_order\":{\"count\":0,\"listed\":[],\"largest_step_back\":null},\n"
                "\"gaps\":{\"count\":0,\"listed\":[],\"more_than_days\":3}\n"
                "}\n",
                ""});
    expect_run({{"a.vtb", history_test::archive({call_on("94/02/28")})}, {"crlf.vtb", ended}},
               {"--verify", "a.vtb", "crlf.vtb"},
               {1,
                "\"a.vtb\": 1 record of 60 bytes, 1 call from 1994-02-28 to 1994-02-28\n"
                "no damage found\n"
                "\"crlf.vtb\": 2 records of 60 bytes, 2 calls from 1994-03-01 to 1994-03-02\n"
                "line ends: every record is followed by CR LF (62 bytes a record), read as "
                "60-byte records; mend: nethist --vtb mended.vtb a.vtb crlf.vtb\n"
                "damage found in 1 of 2 files\n",
                ""});
}

// A mend names each file as one word of the shell: a name of spaces, quotes and a command
// substitution quoted, one that begins with "-" after "./". Pasted into the shell, it writes the
// mended archive and runs nothing else.
TEST(NethistVerifyFiles, TheMendQuotesHostileNamesForTheShell) {
    const std::string hostile = "a b & $(touch pwned); it's.vtb";
    const std::string first =
        history_test::archive({call_on("94/03/01"), call_on("94/03/02"), call_on("94/03/03")});
    const std::string second =
        history_test::archive({call_on("94/03/02"), call_on("94/03/03"), call_on("94/03/04")});
    const e2e::file_map files = {{hostile, first}, {"-b.vtb", second}};
    const std::string mend =
        e2e::windows_programs()
            ? "nethist --vtb mended.vtb \"a b & $(touch pwned); it's.vtb\" ./-b.vtb"
            : "nethist --vtb mended.vtb 'a b & $(touch pwned); it'\\''s.vtb' ./-b.vtb";
    expect_run(files, {"--verify", "--", hostile, "-b.vtb"},
               {1,
                "\"" + hostile +
                    "\": 3 records of 60 bytes, 3 calls from 1994-03-01 to 1994-03-03\n"
                    "no damage found\n"
                    "\"-b.vtb\": 3 records of 60 bytes, 3 calls from 1994-03-02 to 1994-03-04\n"
                    "no damage found\n"
                    "appended twice across files: 1 run of 2 records the same as earlier ones of "
                    "the files before; mend: " +
                    mend +
                    "\n"
                    "  \"-b.vtb\" record 1 (byte 0): 2 records, the same as from \"" +
                    hostile +
                    "\" record 2 (byte 60)\n"
                    "damage found across 2 files\n",
                ""});
    e2e::scratch_dir dir;
    dir.write_all(files);
    const e2e::run_result json =
        e2e::run(nethist, {"--verify", "--json", "--", hostile, "-b.vtb"}, dir.path());
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, "");
    std::string json_mend;
    for (const char c : mend) {
        json_mend += c == '\\' || c == '"' ? std::string{'\\', c} : std::string{c};
    }
    EXPECT_TRUE(json.out.ends_with("\"records\":2,\"mend\":\"" + json_mend + "\"}\n}\n"))
        << json.out;
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "the mend is pasted into a POSIX shell only";
    }
    const char* path = std::getenv("PATH");
    const e2e::run_result pasted =
        e2e::run("/bin/sh", {"-c", mend}, dir.path(),
                 {{"PATH", nethist.parent_path().string() + ":" +
                               (path != nullptr ? path : "/usr/bin:/bin")}});
    EXPECT_EQ(pasted.status, 0) << pasted.err;
    e2e::file_map mended = files;
    mended["mended.vtb"] = history_test::archive(
        {call_on("94/03/01"), call_on("94/03/02"), call_on("94/03/03"), call_on("94/03/04")});
    EXPECT_EQ(dir.files(), mended);
}
