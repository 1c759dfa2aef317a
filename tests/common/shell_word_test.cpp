// A file name as one word of the shell: plain names as they are, the rest quoted for the shell of
// each system, and the POSIX form read back by the shell as the name itself.
#include "shell_word.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "scratch.h"

namespace {

using platform::command_shell;

struct word_case {
    std::string_view name;
    std::string_view posix_sh;
    std::string_view windows_cmd;
};

const word_case cases[] = {
    {"netlog.vtb", "netlog.vtb", "netlog.vtb"},
    {"dir/a,b+c:d=e@f%g_h-1.vtb", "dir/a,b+c:d=e@f%g_h-1.vtb", "dir/a,b+c:d=e@f%g_h-1.vtb"},
    {"Z\xc3\xbcrich \xd0\x90.vtb", "'Z\xc3\xbcrich \xd0\x90.vtb'",
     "\"Z\xc3\xbcrich \xd0\x90.vtb\""},
    {"Z\xc3\xbcrich.vtb", "Z\xc3\xbcrich.vtb", "Z\xc3\xbcrich.vtb"},
    {"", "''", "\"\""},
    {"my archive.vtb", "'my archive.vtb'", "\"my archive.vtb\""},
    {"$(rm -rf x).vtb", "'$(rm -rf x).vtb'", "\"$(rm -rf x).vtb\""},
    {"a;b&c|d`e`<f>g", "'a;b&c|d`e`<f>g'", "\"a;b&c|d`e`<f>g\""},
    {"it's.vtb", "'it'\\''s.vtb'", "\"it's.vtb\""},
    {"''", "''\\'''\\'''", "\"''\""},
    {"-n.vtb", "./-n.vtb", "./-n.vtb"},
    {"-", "./-", "./-"},
    {"-a b", "'./-a b'", "\"./-a b\""},
    {"~/x", "'~/x'", "\"~/x\""},
    {"*.vtb", "'*.vtb'", "\"*.vtb\""},
    {"#x", "'#x'", "\"#x\""},
    {"^(x)!", "'^(x)!'", "\"^(x)!\""},
    {"C:\\data\\a b\\", "'C:\\data\\a b\\'", "\"C:\\data\\a b\\\\\""},
    {"a\"b", "'a\"b'", "\"a\"\"b\""},
    {"a\\\"b", "'a\\\"b'", "\"a\\\\\"\"b\""},
};

TEST(ShellWord, PlainNamesAsTheyAreAndTheRestQuotedForEachShell) {
    for (const word_case& c : cases) {
        EXPECT_EQ(shell::shell_word(c.name, command_shell::posix_sh), c.posix_sh) << c.name;
        EXPECT_EQ(shell::shell_word(c.name, command_shell::windows_cmd), c.windows_cmd) << c.name;
    }
}

// The shell reads each word back as the name (a leading "-" as "./" and the name), and runs
// nothing of it.
TEST(ShellWord, TheShellReadsThePosixWordAsTheName) {
    if (platform::system_shell() != command_shell::posix_sh) {
        GTEST_SKIP() << "the system's shell is not a POSIX sh";
    }
    const test_support::scratch_dir dir;
    const std::string out = (dir / "out").string();
    for (const word_case& c : cases) {
        const std::string command =
            "printf '%s' " + shell::shell_word(c.name) + " >" + shell::shell_word(out);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string read = test_support::read_file(out);
        const std::string prefix = !c.name.empty() && c.name.front() == '-' ? "./" : "";
        EXPECT_EQ(read, prefix + std::string(c.name)) << command;
    }
}

} // namespace
