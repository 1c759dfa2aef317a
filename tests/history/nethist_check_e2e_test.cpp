// End-to-end tests of nethist on damaged archives: records that lost their place (a byte lost or
// added shifts every record after it), and nethist --verify, which reports every kind of damage.
// Each case runs the program in a fresh scratch directory and compares standard output, standard
// error, the exit status and every file left behind, byte for byte.
#include "e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

} // namespace
