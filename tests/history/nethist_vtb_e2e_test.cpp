// End-to-end tests of nethist --vtb FILE, the selected records written anew as one archive: an
// archive mended of every kind of damage at once, two overlapping parts merged, a split by days
// joined again, records of no real date kept in their place, and the refusals. Each case runs the
// program in a fresh scratch directory and compares standard output, standard error, the exit
// status and the files it leaves, byte for byte.
#include "e2e.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "nethist_run.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::call_at;

const fs::path nethist = NETHIST_PATH;
const fs::path netcollect = NETCOLLECT_PATH;
const fs::path examples = EXAMPLES_DIR;
constexpr std::size_t record_size = 60;

// A scratch directory holding the sample daily logs.
void write_daily_logs(const e2e::scratch_dir& dir) {
    dir.write_all(e2e::sample_logs(examples));
}

// The archive netcollect makes of the sample daily logs: 33 calls of three days.
std::string sample_archive() {
    e2e::scratch_dir dir;
    write_daily_logs(dir);
    const e2e::run_result collected = e2e::run(netcollect, {}, dir.path());
    EXPECT_EQ(collected.status, 0) << collected.err;
    return e2e::read_file(dir.path() / "netlog.vtb");
}

std::string records(const std::string& archive, std::size_t first, std::size_t end) {
    return archive.substr(first * record_size, (end - first) * record_size);
}

// Runs nethist in `dir` and gives the file it wrote.
std::string written(const e2e::scratch_dir& dir, const std::vector<std::string>& args,
                    const std::string& file, const std::string& err = {}) {
    const e2e::run_result result = e2e::run(nethist, args, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err);
    return e2e::read_file(dir.path() / file);
}

// A byte lost, NUL bytes, sixty bytes of text, a run appended twice and a torn tail, all at once:
// the mended archive is the sample but for the record the lost byte hit, and --verify finds it
// clean.
TEST(NethistVtb, MendsEveryKindOfDamageAtOnce) {
    const std::string sample = sample_archive();
    ASSERT_EQ(sample.size(), 33 * record_size);
    std::string damaged = records(sample, 0, 5);
    damaged += records(sample, 5, 6).erase(10, 1); // the sixth record lost a byte
    damaged += records(sample, 6, 10) + std::string(120, '\0');
    damaged +=
        records(sample, 10, 20) + "this is text that a mistake wrote into the archive: 60 bytes";
    damaged += records(sample, 20, 33) + records(sample, 30, 33) + "Corvanet       00";
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", damaged);
    const std::string mended = written(
        dir, {"--vtb", "mended.vtb", "netlog.vtb"}, "mended.vtb",
        "nethist: warning: the records of \"netlog.vtb\" are shifted from byte 300 by 1 byte "
        "lost; they were read where they stand, and the damaged record before them (59 bytes) "
        "left out\n"
        "nethist: warning: \"netlog.vtb\" holds 120 bytes of NUL from byte 599 (blocks never "
        "written, as a power cut leaves them); they were left out\n"
        "nethist: warning: 1 record of \"netlog.vtb\" has a damaged stamp from byte 1319 on, and "
        "was left out\n"
        "nethist: warning: \"netlog.vtb\" ends in 17 bytes that are not a whole record; they "
        "were left out\n"
        "nethist: 3 records were read twice and written once\n");
    EXPECT_EQ(mended, records(sample, 0, 5) + records(sample, 6, 33));
    const e2e::run_result verified = e2e::run(nethist, {"--verify", "mended.vtb"}, dir.path());
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_NE(verified.out.find("no damage found"), std::string::npos) << verified.out;
    EXPECT_EQ(e2e::read_file(dir.path() / "netlog.vtb"), damaged);
}

// A backup and the archive that went on after it, given in either order, merge into the whole.
TEST(NethistVtb, TwoOverlappingPartsMergeIntoTheWhole) {
    const std::string sample = sample_archive();
    e2e::scratch_dir dir;
    dir.write("backup.vtb", records(sample, 0, 20));
    dir.write("netlog.vtb", records(sample, 12, 33));
    const std::string twice = "nethist: 8 records were read twice and written once\n";
    EXPECT_EQ(written(dir, {"--vtb", "all.vtb", "backup.vtb", "netlog.vtb"}, "all.vtb", twice),
              sample);
    EXPECT_EQ(written(dir, {"--vtb", "all.vtb", "netlog.vtb", "backup.vtb"}, "all.vtb", twice),
              sample);
}

// The archive split day by day, and the parts joined again, end to end and by a merge; netcollect
// appends the days after the first to its part as to any archive.
TEST(NethistVtb, ASplitByDaysJoinsIntoTheWhole) {
    const std::string sample = sample_archive();
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", sample);
    const std::string first =
        written(dir, {"--to", "94/03/14", "--vtb", "14.vtb", "netlog.vtb"}, "14.vtb");
    const std::string second =
        written(dir, {"--from", "94/03/15", "--to", "94/03/15", "--vtb", "15.vtb"}, "15.vtb");
    const std::string third = written(dir, {"--from", "1994-03-16", "--vtb", "16.vtb"}, "16.vtb");
    EXPECT_FALSE(first.empty() || second.empty() || third.empty());
    EXPECT_EQ(first + second + third, sample);
    EXPECT_EQ(written(dir, {"--vtb", "all.vtb", "16.vtb", "14.vtb", "15.vtb"}, "all.vtb"), sample);

    e2e::scratch_dir collected;
    write_daily_logs(collected);
    collected.write("netlog.vtb", first);
    const e2e::run_result run = e2e::run(netcollect, {}, collected.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(e2e::read_file(collected.path() / "netlog.vtb"), sample);
}

// Records out of time order are written in it, those of one second in the order read; a record
// of no real date keeps its place by its stamp, taken with the days around it.
TEST(NethistVtb, WritesTimeOrderAndKeepsRecordsOfNoRealDate) {
    const std::string march = call_at("Corvanet", "00417", "94/03/01", "08:00:00").bytes();
    const std::string leap = call_at("Corvanet", "00417", "94/02/30", "09:00:00").bytes();
    const std::string february = call_at("Meshlink", "00731", "94/02/28", "10:00:00").bytes();
    const std::string same_second = call_at("Tidewire", "00961", "94/02/28", "10:00:00").bytes();
    const std::string old = call_at("Meshlink", "00088", "87/12/31", "23:59:59").bytes();
    const std::string recent = call_at("Meshlink", "00088", "03/01/01", "00:00:00").bytes();
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", recent + march + leap + february + same_second + old);
    EXPECT_EQ(written(dir, {"--vtb", "all.vtb"}, "all.vtb"),
              old + february + same_second + leap + march + recent);
    EXPECT_EQ(
        written(dir, {"--from", "1994-02-28", "--to", "94/02", "--vtb", "feb.vtb"}, "feb.vtb"),
        february + same_second + leap);
    EXPECT_EQ(written(dir, {"--network", "Mesh", "--vtb", "mesh.vtb"}, "mesh.vtb"),
              old + february + recent);
}

// Records in reverse order, more runs of one record than are merged, read by several threads, and
// a run appended twice in order after them: each record once, in time order.
TEST(NethistVtb, AnArchiveInReverseOrderIsWrittenInTimeOrder) {
    std::vector<std::string> calls(6000);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02zu:%02zu:%02zu", i / 3600, i / 60 % 60, i % 60);
        calls[i] = call_at("Corvanet", i % 2 == 0 ? "00417" : "00088", "94/03/14", time).bytes();
    }
    std::string ordered;
    std::string archive;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        ordered += calls[i];
        archive += calls[calls.size() - 1 - i];
    }
    archive += ordered.substr(0, 100 * record_size);
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", archive);
    const e2e::run_result result = e2e::run(nethist, {"--vtb", "all.vtb", "netlog.vtb"}, dir.path(),
                                            {{"NETHIST_THREADS", "4"}});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "nethist: 100 records were read twice and written once\n");
    EXPECT_TRUE(e2e::read_file(dir.path() / "all.vtb") == ordered);
}

// An archive whose records a tool followed with CR LF or LF reads as the 60-byte one for every
// output; --verify names the layout and its mend, and --vtb writes the 60-byte archive.
TEST(NethistVtb, LineEndedRecordsReadAsTheSixtyByteLayout) {
    const std::string sample = sample_archive();
    e2e::scratch_dir dir;
    dir.write("netlog.vtb", sample);
    const e2e::run_result listed = e2e::run(nethist, {"--list", "netlog.vtb"}, dir.path());
    const e2e::run_result summed = e2e::run(nethist, {"--csv", "--by", "node"}, dir.path());
    for (const auto& [name, end, bytes] :
         {std::tuple{"crlf.vtb", "\r\n", "62"}, std::tuple{"lf.vtb", "\n", "61"}}) {
        std::string ended;
        for (std::size_t at = 0; at < sample.size(); at += record_size) {
            ended += sample.substr(at, record_size) + end;
        }
        dir.write(name, ended);
        EXPECT_EQ(e2e::run(nethist, {"--list", name}, dir.path()).out, listed.out) << name;
        const e2e::run_result by_node =
            e2e::run(nethist, {"--csv", "--by", "node", name}, dir.path());
        EXPECT_EQ(by_node.out, summed.out) << name;
        EXPECT_EQ(by_node.err, "") << name;
        const e2e::run_result verified = e2e::run(nethist, {"--verify", name}, dir.path());
        EXPECT_EQ(verified.status, 1);
        EXPECT_EQ(verified.out, "\"" + std::string(name) +
                                    "\": 33 records of 60 bytes, 33 calls from 1994-03-14 to "
                                    "1994-03-16\nline ends: every record is followed by " +
                                    (std::string(end) == "\n" ? "LF" : "CR LF") + " (" + bytes +
                                    " bytes a record), read as 60-byte records; mend: nethist "
                                    "--vtb mended.vtb " +
                                    name + "\n");
        EXPECT_EQ(written(dir, {"--vtb", "mended.vtb", name}, "mended.vtb"), sample) << name;
    }
}

// The output is never one of the files read.
TEST(NethistVtb, RefusesToWriteOverAFileItReads) {
    const std::string sample = sample_archive();
    history_test::expect_run(
        {{"netlog.vtb", sample}, {"backup.vtb", sample}},
        {"--vtb", "netlog.vtb", "backup.vtb", "netlog.vtb"},
        {2, "",
         "nethist: --vtb netlog.vtb names the file it reads; the archive is never written over "
         "it\nTry 'nethist --help' for more information.\n"});
}

} // namespace
