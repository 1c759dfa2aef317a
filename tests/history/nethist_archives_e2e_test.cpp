// End-to-end tests of several FILEs read as one archive: the sample split in two gives every
// output of the whole, the two named where an output names the archive; damage is found in each
// file alone and said under its name; the refusals (an output over one of the files, standard
// input twice, a second file missing or no archive); standard input that is a pipe of records
// followed by line ends. Each case runs the program in a fresh scratch directory and compares
// standard output, standard error, the exit status and the files it leaves, byte for byte.
#include "e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nethist_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path nethist = NETHIST_PATH;
const fs::path netcollect = NETCOLLECT_PATH;
const fs::path examples = EXAMPLES_DIR;
constexpr std::size_t record_size = 60;
const std::string now = "--now=1994-03-17T12:00";

// The archive netcollect makes of the sample daily logs: 33 calls of three days.
const std::string& sample_archive() {
    static const std::string sample = [] {
        e2e::scratch_dir dir;
        dir.write_all(e2e::sample_logs(examples));
        const e2e::run_result collected = e2e::run(netcollect, {}, dir.path());
        EXPECT_EQ(collected.status, 0) << collected.err;
        return e2e::read_file(dir.path() / "netlog.vtb");
    }();
    return sample;
}

std::string records(std::size_t first, std::size_t end) {
    return sample_archive().substr(first * record_size, (end - first) * record_size);
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// What a run on netlog.vtb says when it reads a.vtb and b.vtb instead: the JSON names the first
// and then both, every other text both.
std::string named_as_parts(const std::string& text) {
    return replaced(replaced(text, "\"file\":\"netlog.vtb\"",
                             "\"file\":\"a.vtb\",\"files\":[\"a.vtb\",\"b.vtb\"]"),
                    "netlog.vtb", "a.vtb, b.vtb");
}

// Every output, and the files the named ones write, of the sample split in two after its 13th
// record (no segment's end) is that of the whole, the archive named as the two.
TEST(NethistArchives, TwoPartsGiveEveryOutputOfTheWhole) {
    const std::vector<std::vector<std::string>> outputs = {
        {},
        {"--by", "node", "--bars"},
        {"--by", "day", "--csv"},
        {"--json", "--by", "network"},
        {"--list"},
        {"--csv", "--from", "1994-03-15"},
        {"--list", "--json"},
        {"--net-log"},
        {"--health", now},
        {"--health", "--csv", now},
        {"--health", "--json", now},
        {"--check", now},
        {"--html", "out.file", "--by", "week"},
        {"--health", "--html", "out.file", now},
        {"--prometheus", "out.file", now},
    };
    for (const std::vector<std::string>& output : outputs) {
        SCOPED_TRACE(testing::PrintToString(output));
        e2e::scratch_dir whole;
        whole.write("netlog.vtb", sample_archive());
        std::vector<std::string> args = output;
        args.emplace_back("netlog.vtb");
        const e2e::run_result one = e2e::run(nethist, args, whole.path());
        EXPECT_TRUE(one.status == 0 || output.front() == "--check") << one.err;

        e2e::scratch_dir parts;
        parts.write("a.vtb", records(0, 13));
        parts.write("b.vtb", records(13, 33));
        args.back() = "a.vtb";
        args.emplace_back("b.vtb");
        const e2e::run_result two = e2e::run(nethist, args, parts.path());
        EXPECT_EQ(two.status, one.status);
        EXPECT_EQ(two.out, named_as_parts(one.out));
        EXPECT_EQ(two.err, one.err);
        e2e::file_map expected = {{"a.vtb", records(0, 13)}, {"b.vtb", records(13, 33)}};
        for (const auto& [name, contents] : whole.files()) {
            if (name != "netlog.vtb") {
                expected[name] = named_as_parts(contents);
            }
        }
        EXPECT_EQ(parts.files(), expected);
    }
}

// Each file is read alone: a record torn across the end of one file and the start of the next is
// not joined again, and each file's damage is said under its name, in the order of the files.
TEST(NethistArchives, DamageIsFoundInEachFileUnderItsName) {
    const std::string torn = records(13, 14);
    const std::string a = records(0, 13) + torn.substr(0, 17);
    const std::string b =
        torn.substr(17) + records(14, 20) + std::string(120, '\0') + records(20, 33);
    e2e::scratch_dir whole;
    whole.write("netlog.vtb", records(0, 13) + records(14, 33));
    const e2e::run_result expected = e2e::run(nethist, {"--list"}, whole.path());
    history_test::expect_run(
        {{"a.vtb", a}, {"b.vtb", b}}, {"--list", "a.vtb", "b.vtb"},
        {0, expected.out,
         "nethist: warning: \"a.vtb\" ends in 17 bytes that are not a whole record; they were "
         "left out\n"
         "nethist: warning: the records of \"b.vtb\" are shifted from byte 0 by 17 bytes lost; "
         "they were read where they stand, and the damaged record before them (43 bytes) left "
         "out\n"
         "nethist: warning: \"b.vtb\" holds 120 bytes of NUL from byte 403 (blocks never "
         "written, as a power cut leaves them); they were left out\n"});
}

// Every file is opened before the first is read: a refusal leaves no output and every file as it
// was.
TEST(NethistArchives, Refusals) {
    const e2e::file_map files = {{"a.vtb", records(0, 13)}, {"b.vtb", records(13, 33)}};
    const std::string hint = "Try 'nethist --help' for more information.\n";
    history_test::expect_run(files, {"--html", "b.vtb", "a.vtb", "b.vtb"},
                             {2, "",
                              "nethist: --html b.vtb names the file it reads; the page is never "
                              "written over it\n" +
                                  hint});
    history_test::expect_run(
        files, {"--list", "-", "a.vtb", "-"},
        {2, "", "nethist: standard input ('-') can be read only once\n" + hint});
    history_test::expect_run(files, {"--list", "a.vtb", "missing.vtb", "b.vtb"},
                             {2, "",
                              "nethist: I could not open the file \"missing.vtb\"" +
                                  e2e::because(e2e::reason::no_such_file) + "\n"});
    e2e::file_map with_text = files;
    with_text["notes.txt"] = std::string(2 * record_size, 'x');
    history_test::expect_run(with_text, {"a.vtb", "notes.txt", "b.vtb"},
                             {2, "",
                              "nethist: \"notes.txt\" is no archive of calls: not one of its 2 "
                              "records of 60 bytes has a call's date and time where netcollect "
                              "writes them\n"});
}

// A name that no call of any file takes as read, but that a code page would take in the second
// file, is named with that code page.
TEST(NethistArchives, TheCodePageHintLooksAtEveryFile) {
    std::string second = records(13, 14);
    second.replace(0, 8, "\x9drestad "); // "Ørestad" in code page 850
    e2e::scratch_dir dir;
    dir.write("a.vtb", records(0, 13));
    dir.write("b.vtb", second);
    const e2e::run_result run =
        e2e::run(nethist, {"--list", "--network", "\xc3\x98restad", "a.vtb", "b.vtb"}, dir.path());
    EXPECT_EQ(run.status, 0);
    // The list's heading alone, as the first file alone gives it.
    EXPECT_EQ(
        run.out,
        e2e::run(nethist, {"--list", "--network", "\xc3\x98restad", "a.vtb"}, dir.path()).out);
    EXPECT_EQ(run.err, "nethist: note: --network took no call with the names read as auto; read "
                       "as cp850, it takes the calls of \"\xc3\x98restad\" (--encoding cp850)\n");
}

// The shell's words that start nethist with `args`.
std::string nethist_command(const std::vector<std::string>& args) {
    return e2e::shell_command(nethist, args);
}

// `archive` with `end` after each record.
std::string line_ended(const std::string& archive, const std::string& end) {
    std::string out;
    for (std::size_t at = 0; at < archive.size(); at += record_size) {
        out += archive.substr(at, record_size) + end;
    }
    return out;
}

// Standard input that is a pipe of records followed by CR LF or LF reads as the 60-byte archive,
// alone and before another file.
TEST(NethistArchives, APipeOfLineEndedRecords) {
    e2e::scratch_dir whole;
    whole.write("netlog.vtb", sample_archive());
    const e2e::run_result expected = e2e::run(nethist, {"--list"}, whole.path());
    ASSERT_EQ(expected.status, 0);
    for (const std::string end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end.size());
        e2e::scratch_dir dir;
        dir.write("ended.vtb", line_ended(sample_archive(), end));
        dir.write("a.vtb", line_ended(records(0, 13), end));
        dir.write("b.vtb", records(13, 33));
        for (const std::string& command :
             {"cat ended.vtb | " + nethist_command({"--list", "-"}),
              "cat a.vtb | " + nethist_command({"--list", "-", "b.vtb"})}) {
            const e2e::run_result piped = e2e::run("/bin/sh", {"-c", command}, dir.path());
            EXPECT_EQ(piped.status, 0);
            EXPECT_EQ(piped.err, "");
            EXPECT_EQ(e2e::written_text(piped.out), expected.out);
        }
    }
}

} // namespace
