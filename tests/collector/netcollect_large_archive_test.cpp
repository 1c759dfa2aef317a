// End-to-end test of netcollect on a netlog.vtb past 4 GiB (a sparse file, so that it takes no
// room on the disk): the newest key is read at the file's end, past what a 32-bit offset (a long
// on Windows and on 32-bit systems) reaches, and only the newer calls are appended after it.
#include "e2e.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

const fs::path program = NETCOLLECT_PATH;

// The bytes from `offset` to the end of `file`.
std::string tail_of(const fs::path& file, std::uint64_t offset) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes;
    char c = 0;
    while (in.get(c)) {
        bytes += c;
    }
    return bytes;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(NetcollectLargeArchive, TheNewestKeyPast4GiBIsReadAndOnlyNewerCallsAppended) {
    const std::string stored = "Arcnet         0041794/03/1512:07:30To   12.5    3.02400 5.8";
    const std::string newer = "Meshlink       0102294/03/1513:40:02Fr   12.5    3.02400 5.8";
    // Whole records of zeros up to just past 4 GiB, then the stored call.
    const std::uint64_t zeros = (std::uint64_t{1} << 32) / 60 * 60 + 60;
    e2e::scratch_dir dir;
    const fs::path netlog = dir.path() / "netlog.vtb";
    dir.write("netlog.vtb", "");
    std::error_code ec;
    fs::resize_file(netlog, zeros, ec);
    if (ec) {
        GTEST_SKIP() << "no file past 4 GiB here: " << ec.message();
    }
    {
        std::ofstream out(netlog, std::ios::binary | std::ios::app);
        out << stored;
    }
    ASSERT_EQ(fs::file_size(netlog), zeros + 60);
    const std::string daily = "=03/15/94 12:07:30 To 00417     12.5      3.0  2400 cps  5.8 min  "
                              "Arcnet\n"
                              "=03/15/94 13:40:02 Fr 01022     12.5      3.0  2400 cps  5.8 min  "
                              "Meshlink\n";
    dir.write_all({{"netdat2.log", daily}, {"netdat1.log", ""}, {"netdat0.log", ""}});

    const e2e::run_result result = e2e::run(program, {}, dir.path());

    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fs::file_size(netlog), zeros + 120);
    EXPECT_EQ(tail_of(netlog, zeros), stored + newer);
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"netdat0.log", "netdat1.log", "netdat2.log", "netlog.vtb"}));
}

} // namespace
