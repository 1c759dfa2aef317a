// End-to-end tests of the built vantor: each runs it in a fresh directory and compares standard
// output, standard error, the exit status and every file left behind, byte for byte (only the
// clock is masked: the processing time and the report's date text).
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e.h"
#include "log_lines.h"

namespace {

using e2e::file_map;
using vantor::testing::call_line;

// What one run leaves behind. The files include those the test put there, so comparing them with
// the input shows both that nothing was added and that nothing was changed.
struct outcome {
    int status;
    std::string out;
    std::string err;
    file_map files;
};

// Runs vantor once in a directory of its own holding just the given files, so that no run sees
// what another left. A test that needs a directory or a link in place of a file has to set up its
// scratch_dir itself, as some of the failure tests do.
outcome vantor_in(const file_map& files, const std::vector<std::string>& args) {
    e2e::scratch_dir dir;
    dir.write_all(files);
    const e2e::run_result r = e2e::run(VANTOR_PATH, args, dir.path());
    file_map left = dir.files();
    // The two text files vantor writes; every other file is one the test gave it.
    for (const char* written : {"report.net", "sortnet.log"}) {
        // Asked first because the index operator would add an empty entry for a file that is not
        // there, and the comparisons of whole file maps would then fail.
        if (left.count(written)) {
            left[written] = e2e::mask_clock(e2e::written_text(left[written]));
        }
    }
    return {r.status, e2e::mask_clock(r.out), r.err, left};
}

// Serves for the sample log as well as for the expected reports, so a change to the sample log
// calls for a new sample-A.report too.
std::string golden(const std::string& name) {
    return e2e::read_file(std::filesystem::path(GOLDEN_DIR) / name);
}

// Compared byte for byte, both for a missing or wrong first argument, which ends with status 2,
// and for --help, which ends with 0. A change of wording in the program has to be made here as
// well.
const std::string usage = "          Vantorel requires additional commands to indicate\n"
                          "          how you want your data to be processed:\n"
                          "\n"
                          "          Usage:     vantor -xstartdate enddate network LDflag\n"
                          "\n"
                          "          * x = R  all times will be rounded to the next whole minute\n"
                          "            x = A  all times shown will be actual connect time\n"
                          "\n"
                          "          * startdate and enddate in the form yy/mm/dd\n"
                          "            default is all dates, and partial dates are OK, ie,\n"
                          "            93/03 will get all March 93 entries, etc.\n"
                          "\n"
                          "          * network can be all or just the first part of a selected\n"
                          "            network name, the default is all networks\n"
                          "\n"
                          "          * LD flag defaults to all nodes, + includes ONLY LD nodes,\n"
                          "            - includes only NON-LD nodes, blank includes ALL\n"
                          "\n"
                          "          * detailed operating information is in the User's Manual\n"
                          "          Thanks for using Vantorel 1.3!\n";

// Ends a finished analysis and also the message about an unknown switch. The runs that fail on a
// file stop without it, and so does the listing of the settings.
const std::string closing = "\nDONE... Thanks for using Vantorel!\n";

// The last case has a good switch in second place: only the first argument is looked at for one.
// The unchanged files show that the log was not analysed.
TEST(VantorCommandLine, UsageWithoutAValidFirstArgument) {
    const file_map log = {{"net.log", "01/01/94\r\n"}};
    // The first element is written out as a vector because a bare pair of braces has no type from
    // which the list could take its own.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"x"}, {""}, {"A"}, {"xR", "-A"}}) {
        const outcome o = vantor_in(log, args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, usage);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.files, log);
    }
}

// --help and --version answer as every tool does, and write no file; only the whole word counts
// (-h, --h and --helpme are switch letters like any other).
TEST(VantorCommandLine, HelpAndVersionReadAndWriteNothing) {
    // No report.net is written, nor sortnet.log.
    const file_map given = {{"net.log", "01/01/94\r\n"}, {"range.dat", "94/01/01\r\n"}};
    // The switch behind --help is not acted on: the log is there to be analysed, yet no report
    // appears.
    const outcome help = vantor_in(given, {"--help", "-A"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.files, given);
    const outcome version = vantor_in(given, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vantor (Vantorel) 1.3\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.files, given);
    // Behind the switch, --help is the end date, shown as given.
    const outcome end_date = vantor_in({{"net.log", ""}}, {"-A", "--help"});
    EXPECT_EQ(end_date.status, 0);
    // A search backwards from position 0 can match only at the very start, so the result 0 means
    // that the output begins with this line.
    EXPECT_EQ(end_date.out.rfind("Start:      End: --help     Network: ALL     Node(s): ALL\n", 0),
              0U);
}

TEST(VantorCommandLine, UnrecognizedSwitchLetter) {
    const file_map log = {{"net.log", "01/01/94\r\n"}};
    // A lone dash, a digit and a second dash are all refused like an unknown letter, with status 3
    // where a missing switch gives 2. The message goes to standard output, and standard error
    // stays empty.
    for (const char* first : {"-", "-Q", "-@", "-1", "-rx", "-h", "--h", "--helpme", "--VERSION"}) {
        const outcome o = vantor_in(log, {first});
        // Made a string for the comparison, since two plain character pointers would be compared
        // by address.
        if (std::string(first) == "-rx") {
            // Only the letter counts: the rest is the start date.
            EXPECT_EQ(o.status, 0);
            continue;
        }
        EXPECT_EQ(o.status, 3) << first;
        EXPECT_EQ(o.out, "Unrecognized command line switch\n" + closing) << first;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.files, log);
    }
}

TEST(VantorSettings, ListingOfDefaultsAndFiles) {
    // Eighteen values: the first eight may be replaced by the lines of range.dat, the last ten by
    // those of single.dat. Each is followed by a tab, and a value read from a file keeps its
    // newline before that tab, which the defaults do not have.
    const std::string defaults =
        "0\t65534\t0\t65534\t0\t65534\t0\t65534\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t";
    // Lines replace values from the front: three lines of range.dat leave the fourth value at
    // 65534, and of twelve lines the surplus is dropped. A line longer than 11 characters runs on
    // into the next value: 123456789012345 fills two, as 12345678901 and 2345. An empty line also
    // takes a value, so single.dat in the last case sets four of the ten and leaves six at 0.
    const struct {
        const char* name;
        file_map files;
        std::string listing;
    } cases[] = {
        {"neither file", {}, "02/10/94\n" + defaults},
        {"three lines of range.dat",
         {{"range.dat", "10\r\n20\r\n30\r\n"}},
         "02/10/94\n10\n\t20\n\t30\n\t65534\t0\t65534\t0\t65534\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t"},
        {"twelve lines of each",
         {{"range.dat", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"},
          {"single.dat", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n"}},
         "02/10/"
         "94\n1\n\t2\n\t3\n\t4\n\t5\n\t6\n\t7\n\t8\n\ta\n\tb\n\tc\n\td\n\te\n\tf\n\tg\n\th\n\ti\n\t"
         "j\n\t"},
        {"long, empty and unterminated lines",
         {{"single.dat", "123456789012345\r\n\r\nend"}},
         "02/10/"
         "94\n0\t65534\t0\t65534\t0\t65534\t0\t65534\t12345678901\t2345\n\t\n\tend\t0\t0\t0\t0\t0\t"
         "0\t"},
    };
    for (const auto& c : cases) {
        // Whatever follows the @ is ignored, and so is the -R after it: the settings are listed
        // and no report is made, even with no net.log there.
        for (const char* first : {"@", "@anything"}) {
            const outcome o = vantor_in(c.files, {first, "-R"});
            EXPECT_EQ(o.status, 0) << c.name;
            EXPECT_EQ(o.out, c.listing) << c.name;
            EXPECT_EQ(o.err, "") << c.name;
            EXPECT_EQ(o.files, c.files) << c.name;
        }
    }
}

// The whole standard output of an analysis that succeeds. An empty header stands for a log without
// calls, where the period, the line about the times and the processing line are all missing. The
// progress lines end in a carriage return, so that on a terminal the next text covers them; the
// newline before the writing line keeps the last of them from being overwritten.
std::string console(const std::string& selection, const std::string& header, int round_times) {
    std::string text = selection + "Analyzing records.....\r";
    if (!header.empty()) {
        text += header +
                (round_times == 1 ? "Times rounded to next minute\n"
                                  : "Times are actual connect time\n") +
                "Processing calls, please wait.....\r";
    }
    return text + "\nWriting report file - report.net\nProcessing time: <time> seconds.\n" +
           closing;
}

// What a switch with nothing behind it selects. It is printed before the log is opened, so the
// runs that fail on a file show it too.
const std::string all_selection = "Start:      End: -     Network: ALL     Node(s): ALL\n";

TEST(VantorAnalysis, SampleLogInDosTextGivesTheGoldenReport) {
    const file_map in = {{"net.log", golden("sample.log")}};
    const outcome o = vantor_in(in, {"-A"});
    // From is the newest call and To the oldest, and both end days count: 28 November to 1
    // December makes 4 days.
    const std::string header =
        "From: 12/01/94 22:38:29 To: 11/28/94 00:00:04 For: 4 days Nodes: ALL\n";
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, console(all_selection, header, 0));
    EXPECT_EQ(o.err, "");
    // The map must match as a whole, so the log is unchanged and sortnet.log has been removed.
    EXPECT_EQ(o.files, (file_map{{"net.log", golden("sample.log")},
                                 {"report.net", golden("sample-A.report")}}));
    // The same log with Unix line ends gives the same report.
    std::string unix_log = golden("sample.log");
    // The switch letter is given in lower case here, which has to mean the same as -A.
    std::erase(unix_log, '\r');
    EXPECT_EQ(vantor_in({{"net.log", unix_log}}, {"-a"}).files.at("report.net"),
              golden("sample-A.report"));
    // A blank line at the end, as DOS editors leave one, changes nothing either.
    EXPECT_EQ(
        vantor_in({{"net.log", golden("sample.log") + "\r\n"}}, {"-A"}).files.at("report.net"),
        golden("sample-A.report"));
}

// Each call is rounded up by itself before the minutes are added: 1.5, 0.4 and 3.2 become 2, 1 and
// 4, together 7. The call with 0 cps does not lower the average of its node, which stays at 960.0,
// and the grand total of 720.0 is the mean of 960 and 480.
TEST(VantorAnalysis, WorkedExampleWithRoundedTimes) {
    const std::string log =
        call_line("03/01/94", "10:00:00", "To", 101, 12, 3, 960, 1.5, "NETA") + "\r\n" +
        call_line("03/01/94", "11:00:00", "Fm", 101, 4, 20, 0, 0.4, "NETA") + "\r\n" +
        call_line("03/02/94", "09:00:00", "To", 202, 30, 10, 480, 3.2, "NETB") + "\r\n";
    const outcome o = vantor_in({{"net.log", log}}, {"-R"});
    // The calls of 1 and 2 March span 2 days, the number by which the figures per day are divided:
    // 3 calls give 1.50.
    const std::string header =
        "From: 03/02/94 09:00:00 To: 03/01/94 10:00:00 For: 2 days Nodes: ALL\n";
    const std::string rule(78, '=');
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, console(all_selection, header, 1));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(
        o.files.at("report.net"),
        "    ** NETWORK TRAFFIC SUMMARY ** Vantorel v1.3 ** <date>\n" + header +
            "===============================================Times rounded to next minute===\n"
            "  *Identification*      *Data Transfer*          *Minutes*         *Calls*    \n"
            "Node #  Network name  K-Sent K-Recd Av.cps    To  From  Total   To From Total \n" +
            rule + "\n" +
            "   101  NETA              16     23  960.0     2     1      3    1    1     2\n"
            "   202  NETB              30     10  480.0     4     0      4    1    0     1\n" +
            rule + "\n" +
            "    Grand Totals          46     33  720.0     6     1      7    2    1     3\n" +
            rule + "\n" +
            "TOT. K:       79 | NODES:           2 | SNDK/RECK:   1.394 | SEND/NODE:  23.00\n"
            "K/CALL:    26.33 | K/NODE:      39.50 | CALLOUT/IN:   2.00 | RECD/NODE:  16.50\n"
            "K/MIN:     11.29 | MIN/NODE:    3.500 | MIN.OUT/IN:   6.00 | OUT/NODE:   1.000\n"
            "MIN/CALL:  2.333 | CALL/NODE:   1.500 | MIN/OUT:     3.000 | MIN/IN:     1.000\n"
            "CALL/DAY:   1.50 | NODE/DAY:     0.75 | SNDK/DAY:    23.00 | RECK/DAY:   16.50\n" +
            rule + "\n");
    EXPECT_EQ(o.files.size(), 2u); // net.log and report.net: sortnet.log is gone
}

// Dates, network, node flag and both settings files are given values that would leave calls out if
// they were applied; the report must still equal the one made without them.
TEST(VantorAnalysis, SelectionAndSettingsNeverChangeTheReport) {
    const file_map in = {{"net.log", golden("sample.log")}};
    const std::string report = vantor_in(in, {"-R"}).files.at("report.net");
    file_map with_settings = in;
    with_settings["range.dat"] = "1\r\n2\r\n";
    with_settings["single.dat"] = "99\r\n";
    const outcome o = vantor_in(with_settings, {"-r94/11/30", "94/12/01", "Star", "+", "extra"});
    // Only the first line of the output is compared. The start date is joined to the switch, + is
    // shown as Long DX, and the fifth argument is ignored.
    EXPECT_EQ(o.out.substr(0, o.out.find('\n') + 1),
              "Start: 94/11/30     End: 94/12/01     Network: Star     Node(s): Long DX\n");
    EXPECT_EQ(o.files.at("report.net"), report);
    // The three files given and report.net.
    EXPECT_EQ(o.files.size(), 4u);
}

// The old report must be replaced even though there is no call to report, and an empty log counts
// as success. With no calls there is no period to show, hence the empty header.
TEST(VantorAnalysis, EmptyLogGivesTheEmptyNodeLineAndTotals) {
    const outcome o = vantor_in({{"net.log", ""}, {"report.net", "stale report"}}, {"-A"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, console(all_selection, "", 0));
    EXPECT_EQ(o.files.at("report.net"), golden("empty-A.report"));
}

TEST(VantorAnalysis, OnlyTheFirst200LinesAreAnalysedWithAWarning) {
    std::string log;
    for (int i = 1; i <= 250; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d/15/94", (i - 1) / 20 + 1);
        log += call_line(date, "10:00:00", "To", 100 + i % 7, 10, 5, 960, 2.0, "BigNet") + "\r\n";
    }
    const outcome o = vantor_in({{"net.log", log}}, {"-A"});
    EXPECT_EQ(o.status, 0);
    // The warning goes to standard error alone; the status stays 0.
    EXPECT_EQ(o.err, "Only the first 200 lines of the file \"net.log\" were analysed; the lines "
                     "after the 200th were not.\n");
    const std::string& report = o.files.at("report.net");
    // Line 200 is dated 10/15/94: the period runs from 01/15/94, 274 days.
    EXPECT_NE(
        report.find("From: 10/15/94 10:00:00 To: 01/15/94 10:00:00 For: 274 days Nodes: ALL\n"),
        std::string::npos);
    // The sums show that exactly 200 calls were counted: 200 times 10 K, 5 K and 2.0 minutes. The
    // 0.1 minutes of received calls is expected although each call here goes out, and it is part
    // of the 400.1.
    EXPECT_NE(
        report.find(
            "    Grand Totals        2000   1000  960.0 400.0   0.1  400.1  200    0   200\n"),
        std::string::npos);
}

TEST(VantorAnalysis, LongLinesFullNetworkNamesAndTheCentury) {
    // The name has 15 characters, while the next one has 17 and runs straight on into 30 dashes, a
    // line of 112 characters in all. Node 6 then appears a second time under another name, and its
    // year 00 follows 99.
    const std::string full =
        call_line("12/31/99", "23:00:00", "To", 5, 7, 8, 480, 2.5, "FifteenCharsNet");
    const std::string longer =
        call_line("12/31/99", "23:30:00", "Fm", 6, 1, 2, 0, 1.0, "SixteenCharsNet!!") +
        std::string(30, '-');
    const std::string log = full + "\r\n" + longer + "\r\n" +
                            call_line("01/01/00", "00:10:00", "To", 6, 3, 4, 240, 0.5, "Short") +
                            "\r\n";
    const outcome o = vantor_in({{"net.log", log}}, {"-A"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.files.at("report.net"), golden("century-A.report"));
}

// These lines are typed out because call_line takes the amounts as integers and could not produce
// 0x10, nan or 1e3.
TEST(VantorAnalysis, FieldsAreDecimalNumbersWhateverElseTheyHold) {
    // Hexadecimal numbers, infinities and NaNs read as their decimal beginning, which is 0 (the
    // 0 of "0x10"); an exponent is part of a decimal number; a negative total shows as 0.
    const std::string log =
        "03/14/94 02:17:18 To   961    0x10K     304K  2400 cps 87.8 min  Tidewire\r\n"
        "03/14/94 03:00:00 Fm   961      12K    0x10K  0x10 cps  5.8 min  Tidewire\r\n"
        "03/14/94 04:11:20 To   731    -infK     nanK   nan cps  1.5 min  Meshlink\r\n"
        "03/14/94 05:00:00 Fm   731      -5K      40K   inf cps  2.5 min  Meshlink\r\n"
        "03/14/94 06:00:00 To   417     100K    1e3 K  1200 cps  2.0 min  Meshlink\r\n";
    const outcome o = vantor_in({{"net.log", log}}, {"-A"});
    const std::string header =
        "From: 03/14/94 06:00:00 To: 03/14/94 02:17:18 For: 1 day Nodes: ALL\n";
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, console(all_selection, header, 0));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.files,
              (file_map{{"net.log", log}, {"report.net", golden("decimal-fields-A.report")}}));

    // An exponent too large for any number stays infinite.
    const outcome huge =
        vantor_in({{"net.log",
                    "03/14/94 02:17:18 To   961   1e999K     304K  2400 cps 87.8 min  Tidewire\n"}},
                  {"-A"});
    EXPECT_EQ(huge.status, 0);
    // The newline at the front ties the match to the start of a node line; on failure the whole
    // report is printed.
    EXPECT_NE(huge.files.at("report.net").find("\n   961  Tidewire         inf    304 2400.0"),
              std::string::npos)
        << huge.files.at("report.net");
}

// The large amount stands in the sent column of one call and in the received column of the other,
// so a digit lost in either shows.
TEST(VantorAnalysis, KilobyteAmountsOfFiveDigitsAreReadWhole) {
    // 12,345 K sent and 23,456 K received: the report shows every digit in the node lines and
    // the grand totals, and every ratio built on them.
    const std::string log =
        call_line("03/14/94", "02:17:18", "To", 961, 12345, 304, 2400, 87.8, "Tidewire") + "\r\n" +
        call_line("03/14/94", "04:11:20", "Fm", 731, 0, 23456, 9600, 41.7, "Meshlink") + "\r\n";
    const file_map in = {{"net.log", log}};
    const outcome o = vantor_in(in, {"-A"});
    const std::string header =
        "From: 03/14/94 04:11:20 To: 03/14/94 02:17:18 For: 1 day Nodes: ALL\n";
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, console(all_selection, header, 0));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.files, (file_map{{"net.log", log}, {"report.net", golden("kilobytes-A.report")}}));
}

// The working file is created before the log is opened, which is why an empty sortnet.log is left
// behind, and no report.
TEST(VantorFailures, MissingLogLeavesTheEmptyWorkingFile) {
    const outcome o = vantor_in({}, {"-A"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, all_selection);
    EXPECT_EQ(o.err, "I could not open the file \"net.log\"\n");
    EXPECT_EQ(o.files, (file_map{{"sortnet.log", ""}}));
}

TEST(VantorFailures, StaleWorkingFileIsNeverAnalysed) {
    const outcome o = vantor_in({{"sortnet.log", "From: old\n"}}, {"-A"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.files, (file_map{{"sortnet.log", ""}}));
}

// A directory of that name stands in the way of the report. The output ends after the selection
// line, so the report file is tried before the analysis begins, and no working file is left.
TEST(VantorFailures, ReportThatCannotBeCreated) {
    e2e::scratch_dir dir;
    dir.write("net.log", golden("sample.log"));
    std::filesystem::create_directory(dir.path() / "report.net");
    const e2e::run_result r = e2e::run(VANTOR_PATH, {"-A"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, all_selection);
    EXPECT_EQ(r.err, "I could not create the file \"report.net\"\n");
    EXPECT_EQ(dir.files(), (file_map{{"net.log", golden("sample.log")},
                                     {"report.net", "(not a regular file)"}}));
}

TEST(VantorFailures, FullDisk) {
    // /dev/full can be opened but refuses each write for lack of space, so the message here speaks
    // of writing, where the test above has one about creating.
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: Windows has no /dev/full";
    }
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    // report.net is followed through a link, as users may point it elsewhere on purpose.
    e2e::scratch_dir dir;
    dir.write("net.log", golden("sample.log"));
    std::filesystem::create_symlink("/dev/full", dir.path() / "report.net");
    const e2e::run_result r = e2e::run(VANTOR_PATH, {"-A"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "I could not write the file \"report.net\"\n");
    // The link is still a link: the program wrote through it and did not put a file of its own in
    // its place.
    EXPECT_EQ(dir.files(),
              (file_map{{"net.log", golden("sample.log")}, {"report.net", "-> /dev/full"}}));
}

TEST(VantorFailures, WorkingFileCutShortByAFileSizeLimit) {
    if (e2e::windows_programs()) {
        GTEST_SKIP()
            << "Linux only: Windows has no limit on the size of the files a process writes";
    }
    if (!std::filesystem::exists("/bin/sh")) {
        GTEST_SKIP() << "no /bin/sh here to set a file size limit";
    }
    // A limit of two 512-byte blocks: sortnet.log (over 2 KB for the sample) cannot be written
    // whole. The write fails, whether or not the shell ignores the signal of an oversized write
    // (vantor ignores it), and what was written of the working file is removed.
    for (const char* trap : {"", "trap '' XFSZ && "}) {
        // Names the variant in the message of a failure, since both run the same checks.
        SCOPED_TRACE(trap);
        e2e::scratch_dir dir;
        dir.write("net.log", golden("sample.log"));
        // The shell takes the argument after its command text as $0, here the path of vantor.
        // Because of exec the program replaces the shell: it keeps the file size limit and any
        // ignored signal, and its exit status is the one seen here.
        const e2e::run_result r =
            e2e::run("/bin/sh",
                     {"-c", std::string("ulimit -f 2 && ") + trap + "exec \"$0\" -A", VANTOR_PATH},
                     dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, all_selection);
        EXPECT_EQ(r.err, "I could not write the file \"sortnet.log\"\n");
        // The report is missing as well: the run stops at the working file.
        EXPECT_EQ(dir.files(), (file_map{{"net.log", golden("sample.log")}}));
    }
}

// A log of 200 calls of 200 nodes: its report (a line per node) is larger than its sortnet.log (a
// line per call), so a file size limit between the two stops the report and not the working file.
std::string log_of_200_nodes() {
    std::string log;
    // 200 is also the number of lines analysed, so the warning about lines left out does not
    // appear in the error output that the test compares.
    for (int node = 1; node <= 200; ++node) {
        log += call_line("03/14/94", "10:00:00", node % 2 == 0 ? "To" : "Fm", node, 10 * node, node,
                         2400, 1.5, "Meshlink") +
               "\r\n";
    }
    return log;
}

TEST(VantorFailures, ReportCutShortByAFileSizeLimitLeavesTheOldReport) {
    if (e2e::windows_programs()) {
        GTEST_SKIP()
            << "Linux only: Windows has no limit on the size of the files a process writes";
    }
    if (!std::filesystem::exists("/bin/sh")) {
        GTEST_SKIP() << "no /bin/sh here to set a file size limit";
    }
    const file_map given = {{"net.log", log_of_200_nodes()}, {"report.net", "the report before\n"}};
    // A run without a limit comes first to prove what the test rests on: the whole report is
    // larger than 28 * 512 = 14336 bytes. Were it smaller, the limited run would succeed and show
    // nothing about a report cut short.
    const outcome whole = vantor_in({{"net.log", log_of_200_nodes()}}, {"-A"});
    ASSERT_EQ(whole.status, 0);
    // 28 blocks of 512 bytes: sortnet.log is written whole, the report is not.
    ASSERT_GT(whole.files.at("report.net").size(), 28u * 512);
    e2e::scratch_dir dir;
    dir.write_all(given);
    const e2e::run_result r =
        e2e::run("/bin/sh", {"-c", "ulimit -f 28 && trap '' XFSZ && exec \"$0\" -A", VANTOR_PATH},
                 dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "I could not write the file \"report.net\"\n");
    const std::string header =
        "From: 03/14/94 10:00:00 To: 03/14/94 10:00:00 For: 1 day Nodes: ALL\n";
    // The output ends at the writing line, with no processing time and no closing words, since the
    // failure comes while the report is written.
    EXPECT_EQ(r.out, all_selection + "Analyzing records.....\r" + header +
                         "Times are actual connect time\nProcessing calls, please wait.....\r"
                         "\nWriting report file - report.net\n");
    // The report that stood is there as it was; neither the working file nor the temporary
    // report is left.
    const file_map left = dir.files();
    // Compared inside EXPECT_TRUE so that a failure prints the number of files and a size, not the
    // text of 200 calls.
    EXPECT_TRUE(left == given) << left.size() << " files, report.net of "
                               << (left.count("report.net") ? left.at("report.net").size() : 0)
                               << " bytes";
}

} // namespace

namespace {

TEST(VantorFailures, UnreadableLogIsReported) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: Windows opens no directory as a file to read";
    }
    e2e::scratch_dir dir;
    // Linux lets a directory be opened for reading and fails only at the read, so this reaches the
    // message about reading, not the one for a missing log.
    std::filesystem::create_directory(dir.path() / "net.log");
    const e2e::run_result r = e2e::run(VANTOR_PATH, {"-A"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "I could not read the file \"net.log\"\n");
    EXPECT_EQ(dir.files(), (file_map{{"net.log", "(not a regular file)"}, {"sortnet.log", ""}}));
}

TEST(VantorFailures, DirectoryWithoutWriteAccess) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: Windows has no /proc";
    }
    // /proc lets nobody create files, not even root.
    const e2e::run_result r = e2e::run(VANTOR_PATH, {"-A"}, "/proc");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, all_selection);
    // The working file is the first one created, so its message comes before any about the missing
    // net.log.
    EXPECT_EQ(r.err, "I could not write the file \"sortnet.log\"\n");
}

// Lines of a report that is well formed whatever the log held: every line ends in a newline, the
// totals and the five ratio lines close it, and no working file is left.
void expect_report_format(const outcome& o, const std::string& name) {
    EXPECT_EQ(o.status, 0) << name;
    // The ASSERT checks leave just this function when they fail, so the caller goes on with its
    // next log.
    ASSERT_TRUE(o.files.count("report.net")) << name;
    EXPECT_FALSE(o.files.count("sortnet.log")) << name;
    const std::string& report = o.files.at("report.net");
    ASSERT_FALSE(report.empty()) << name;
    EXPECT_EQ(report.back(), '\n') << name;
    // The last match is taken, and the newline before it ties it to the start of a line, so that
    // similar text from the log higher up is not mistaken for the totals.
    const std::size_t totals = report.rfind("\n    Grand Totals");
    ASSERT_NE(totals, std::string::npos) << name;
    const std::string tail = report.substr(totals + 1);
    // Eight lines: the grand totals, a rule, the five ratio lines and the closing rule. The
    // newline in front of the totals is skipped by the + 1 and not counted.
    EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 8) << name;
    EXPECT_NE(tail.find("\nCALL/DAY: "), std::string::npos) << name;
}

TEST(VantorHostileInput, AnyBytesGiveAWellFormedReport) {
    std::string all_bytes;
    for (int i = 0; i < 256; ++i) {
        all_bytes += static_cast<char>(i);
    }
    std::string high;
    for (int i = 0; i < 300; ++i) {
        high += call_line("01/02/94", "10:00:00", "To", i, 1, 2, 3, 1.5, "\xC4\xE9\xFF\x80Net") +
                "\r\n";
        // Each line is 74 bytes long with its line end, so this is byte 44 from 0, the blank
        // between the received amount and the cps. The values run from 0x80 to 0xFF and all 128
        // have come up after 128 lines, well within the 200 analysed.
        high[high.size() - 30] = static_cast<char>(0x80 + i % 128);
    }
    std::string nul_call = call_line("01/02/94", "10:00:00", "To", 5, 1, 2, 3, 1.5, "Net");
    // Set after the line is built, because call_line formats C strings, which end at a nul. Byte
    // 22 is a blank in the node column and byte 66 the second letter of the name.
    nul_call[22] = '\0';
    nul_call[66] = '\0';
    std::string many;
    // Far more lines than the 200 analysed: the rest must neither fail the run nor spoil the
    // report.
    for (int i = 0; i < 1000000; ++i) {
        many += "01/02/94 10:00:00 To     1       1K       1K     1      1.0      N\r\n";
    }
    const struct {
        const char* name;
        std::string log;
    } cases[] = {
        {"every byte value", all_bytes + all_bytes + "\r\n" + all_bytes},
        {"high bytes", high},
        {"nul bytes in a call", nul_call + "\r\n" + nul_call},
        {"a line of 100000 characters", std::string(100000, '7') + "\r\n"},
        {"digits without a newline", std::string(5000, '1')},
        {"points everywhere", std::string(100000, '.')},
        {"colons everywhere", std::string(100000, ':')},
        {"a million lines", many},
        {"lone carriage returns", std::string(3000, '\r')},
        {"garbage dates", "99/99/99 99:99:99\r\n--/--/-- x\r\n"},
    };
    for (const auto& c : cases) {
        // The logs are passed as strings with their length, so the nul bytes in them reach the
        // file and do not cut it short.
        expect_report_format(vantor_in({{"net.log", c.log}}, {"-R"}), c.name);
    }
}

} // namespace
