// End-to-end tests of names beyond ASCII, run on Windows under Wine as on Linux: the three
// programs in a folder named "Zoë Müller", netcollect collecting the sample's daily logs there and
// vantor analysing its net.log; nethist reading an archive named in Cyrillic and writing its
// metrics, page and health page under names in Cyrillic, CJK and one outside the Basic
// Multilingual Plane, each file of exactly the name given; and a message that shows a name as it
// was typed.
#include "e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path nethist = NETHIST_PATH;
const fs::path netcollect = NETCOLLECT_PATH;
const fs::path vantor = VANTOR_PATH;
const fs::path examples = EXAMPLES_DIR;

// A UTF-8 name as a path on the test's own system (Linux, where names are their bytes).
fs::path named(const char* utf8) {
    return fs::path(reinterpret_cast<const char8_t*>(utf8));
}

const char* const folder = "Zo\u00EB M\u00FCller";
const char* const archive_name = "\u0410\u0440\u0445\u0438\u0432.vtb"; // Архив.vtb
const char* const metrics_name = "\u0417\u043E\u044F.prom";            // Зоя.prom
const char* const page_name = "\u6771\u4EAC nodes.html";               // 東京 nodes.html
const char* const health_name = "\U0001D11E health.html";              // 𝄞 health.html
const char* const missing_name = "\u041D\u0435\u0442.vtb";             // Нет.vtb

const std::string now = "--now=2026-12-20T12:00";

TEST(NethistNames, TheProgramsWorkInAFolderAndOnFilesNamedBeyondAscii) {
    e2e::scratch_dir dir;
    const fs::path here = dir.path() / named(folder);
    fs::create_directory(here);
    for (const char* log : {"netdat0.log", "netdat1.log", "netdat2.log", "net.log"}) {
        fs::copy_file(examples / log, here / log);
    }
    const e2e::run_result collected = e2e::run(netcollect, {}, here);
    ASSERT_EQ(collected.status, 0) << collected.err;
    const e2e::run_result analysed = e2e::run(vantor, {"-A"}, here);
    ASSERT_EQ(analysed.status, 0) << analysed.err;
    ASSERT_TRUE(fs::is_regular_file(here / "report.net"));
    ASSERT_TRUE(fs::is_regular_file(here / "netlog.vtb"));
    // The same archive under a Cyrillic name, read by every kind of output.
    fs::copy_file(here / "netlog.vtb", here / named(archive_name));
    const e2e::run_result csv = e2e::run(nethist, {"--csv"}, here);
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_NE(csv.out, "");
    EXPECT_EQ(e2e::run(nethist, {"--csv", archive_name}, here).out, csv.out);
    const std::vector<std::vector<std::string>> runs = {
        {"--prometheus", metrics_name, now, archive_name},
        {"--html", page_name, archive_name},
        {"--health", "--html", health_name, now, archive_name},
        {"--check", "--forget=0", now, archive_name},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const e2e::run_result run = e2e::run(nethist, args, here);
        EXPECT_LT(run.status, 3) << run.out << run.err;
        EXPECT_EQ(run.err, "");
    }
    for (const char* name : {metrics_name, page_name, health_name}) {
        EXPECT_GT(fs::file_size(here / named(name)), 1000u) << name;
    }
    // Nothing else: no file under a name mangled on the way.
    EXPECT_EQ(std::distance(fs::directory_iterator(here), fs::directory_iterator()), 10);
}

TEST(NethistNames, AMessageShowsTheNameAsTyped) {
    e2e::scratch_dir dir;
    const fs::path here = dir.path() / named(folder);
    fs::create_directory(here);
    const e2e::run_result run = e2e::run(nethist, {missing_name}, here);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find(':', 9)),
              std::string("nethist: I could not open the file \"") + missing_name + "\"");
    const e2e::run_result check = e2e::run(nethist, {"--check", missing_name}, here);
    EXPECT_EQ(check.status, 3);
    EXPECT_EQ(check.out.substr(0, check.out.find(':', 22)),
              std::string("NETHIST UNKNOWN - I could not open the file \"") + missing_name + "\"");
}

} // namespace
