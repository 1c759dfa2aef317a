#include "output/output_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "scratch.h"

namespace nethist {
namespace {

namespace fs = std::filesystem;

using test_support::read_file;

// A scratch directory with files written into it; what it holds, by name.
class scratch_dir : public test_support::scratch_dir {
  public:
    void write(const char* name, const std::string& bytes) const {
        std::ofstream(*this / name, std::ios::binary) << bytes;
    }
    // Every entry with the contents of the regular files; "link" for a link, "dir" for a folder.
    std::map<std::string, std::string> entries() const {
        std::map<std::string, std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(path())) {
            const std::string name = entry.path().filename().string();
            found[name] = entry.is_symlink()     ? "link"
                          : entry.is_directory() ? "dir"
                                                 : read_file(entry.path());
        }
        return found;
    }
};

const auto page = [](std::FILE* out) { return std::fputs("<p>new</p>", out) >= 0; };

write_result write_binary(const fs::path& path,
                          const std::function<bool(std::FILE*)>& write = page) {
    return write_file_whole(path, platform::file_content::binary, write).result;
}

TEST(OutputFile, WritesANewFileOrReplacesTheOldOneAndLeavesNothingBeside) {
    const scratch_dir dir;
    EXPECT_EQ(write_binary(dir / "page.html"), write_result::written);
    EXPECT_EQ(dir.entries(), (std::map<std::string, std::string>{{"page.html", "<p>new</p>"}}));

    dir.write("page.html", "<p>old, and longer than the new page</p>");
    fs::permissions(dir / "page.html",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(write_binary(dir / "page.html"), write_result::written);
    EXPECT_EQ(dir.entries(), (std::map<std::string, std::string>{{"page.html", "<p>new</p>"}}));
    // The new file is as readable as the old one was (Windows has a read-only mark only).
    const fs::perms kept = fs::status(dir / "page.html").permissions();
    EXPECT_NE(kept & fs::perms::owner_write, fs::perms::none);
}

TEST(OutputFile, AFailedWriteLeavesTheOldFileAndNothingBeside) {
    const scratch_dir dir;
    dir.write("page.html", "<p>old</p>");
    // Half the page written, then a failure of the writer.
    const auto failing = [](std::FILE* out) {
        std::fputs("<p>half", out);
        return false;
    };
    EXPECT_EQ(write_binary(dir / "page.html", failing), write_result::not_written);
    EXPECT_EQ(dir.entries(), (std::map<std::string, std::string>{{"page.html", "<p>old</p>"}}));
}

TEST(OutputFile, WhatCannotBeCreatedIsLeftAsItWas) {
    const scratch_dir dir;
    fs::create_directory(dir / "folder");
    EXPECT_EQ(write_binary(dir / "missing" / "page.html"), write_result::not_created);
    EXPECT_EQ(write_binary(dir / "folder"), write_result::not_created);
    EXPECT_EQ(dir.entries(), (std::map<std::string, std::string>{{"folder", "dir"}}));

    dir.write("kept.html", "<p>old</p>");
    fs::permissions(dir / "kept.html", fs::perms::owner_read);
    if (std::FILE* probe = std::fopen((dir / "kept.html").string().c_str(), "ab")) {
        std::fclose(probe);
        GTEST_SKIP() << "this user may write a file marked read-only (root, or Wine): not tried";
    }
    EXPECT_EQ(write_binary(dir / "kept.html"), write_result::not_created);
    EXPECT_EQ(read_file(dir / "kept.html"), "<p>old</p>");
}

// Through a link the file it leads to is replaced, and the link stays; a device is written into.
TEST(OutputFile, ALinkKeepsLeadingToTheNewFileAndADeviceIsWrittenInPlace) {
    const scratch_dir dir;
    if (fs::exists("/dev/null")) {
        EXPECT_EQ(write_binary("/dev/null"), write_result::written);
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
    fs::create_directory(dir / "site");
    dir.write("site/page.html", "<p>old</p>");
    std::error_code ec;
    fs::create_symlink(dir / "site" / "page.html", dir / "page.html", ec);
    if (ec) {
        GTEST_SKIP() << "links cannot be made here: not tried";
    }
    EXPECT_EQ(write_binary(dir / "page.html"), write_result::written);
    EXPECT_TRUE(fs::is_symlink(dir / "page.html"));
    EXPECT_EQ(read_file(dir / "site" / "page.html"), "<p>new</p>");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "site"), fs::directory_iterator()), 1);
    // A link that leads nowhere yet, by an absolute and a relative name, and through a second
    // link: the file it leads to is created, and the links stay.
    fs::create_symlink(dir / "site" / "new.html", dir / "absolute.html");
    fs::create_symlink(fs::path("site") / "other.html", dir / "relative.html");
    fs::create_symlink("relative.html", dir / "second.html");
    EXPECT_EQ(write_binary(dir / "absolute.html"), write_result::written);
    EXPECT_EQ(write_binary(dir / "second.html"), write_result::written);
    for (const char* link : {"absolute.html", "relative.html", "second.html"}) {
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
    }
    EXPECT_EQ(read_file(dir / "site" / "new.html"), "<p>new</p>");
    EXPECT_EQ(read_file(dir / "site" / "other.html"), "<p>new</p>");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "site"), fs::directory_iterator()), 3);
}

TEST(OutputFile, TheSameFileIsToldByIdentity) {
    const scratch_dir dir;
    dir.write("netlog.vtb", "records");
    dir.write("other.vtb", "records");
    std::FILE* archive = std::fopen((dir / "netlog.vtb").string().c_str(), "rb");
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(is_same_file(dir / "netlog.vtb", archive));
    EXPECT_TRUE(is_same_file(dir / "." / "netlog.vtb", archive));
    EXPECT_FALSE(is_same_file(dir / "other.vtb", archive));
    EXPECT_FALSE(is_same_file(dir / "page.html", archive));
    std::fclose(archive);
}

} // namespace
} // namespace nethist
