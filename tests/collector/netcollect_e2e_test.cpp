// End-to-end tests of the built netcollect: each case runs the program in a fresh scratch
// directory and compares standard output, standard error, the exit status and every file left
// behind, byte for byte.
#include "e2e.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The tests start the built program as a separate process by this path, so they judge a run by
// what it prints, returns and leaves on disk.
const fs::path program = NETCOLLECT_PATH;

// One call, laid out as a daily-log call record line or as the cumulative record it becomes.
struct call {
    // Fields go into lines and records as they stand, without padding except for the network name,
    // so a case that sets one must keep its width: 8 characters for date and time, 2 for
    // direction, 5 for node, 7 for sent and received, 4 for cps and minutes. Another width would
    // move the columns behind it. The two-digit year has a window: the century case expects
    // 01/02/00 and 12/31/79 to follow 12/31/99, while 01/01/80 counts as older and is skipped.
    std::string date = "03/15/94"; // mm/dd/yy
    // Date and time together are the key that decides whether a call is new. The other fields play
    // no part: a call with the stored stamp but node 09999 is skipped, and one stamped a second
    // later is appended.
    std::string time = "12:07:30";
    std::string direction = "To";
    std::string node = "00417";
    std::string sent = "   12.5";
    std::string received = "    3.0";
    std::string cps = "2400";
    // Last field of a record, so a damaged end of the archive hits it first. A call line cut
    // inside it is filled with spaces: the first 58 characters of a's line end in "12", which is
    // stored as "12  ".
    std::string minutes = "12.5";
    // Last field of a line and the one whose length may vary. It starts in column 66, so 13
    // characters give a line of 79 and 14 give one of 80. Of a longer name 14 characters are
    // stored: "InterzoneBackbone" becomes "InterzoneBackb".
    std::string network = "Arcnet";

    // The line without its line end: the fields at their columns, separated as a log shows them.
    std::string line() const {
        // The mark is column 0, the date starts in column 1, the time in 10, direction in 19, node
        // in 22, sent in 29, received in 38, cps in 47, minutes in 56 and the network in 66. Tests
        // that cut or patch a line count on these columns.
        return "=" + date + " " + time + " " + direction + " " + node + "  " + sent + "  " +
               received + "  " + cps + " cps " + minutes + " min  " + network;
    }
    // Gives the 60 bytes of a record: name 15, node 5, date 8, time 8, direction 2, sent 7,
    // received 7, cps 4, minutes 4. The key therefore fills bytes 20 to 35 and begins 40 bytes
    // before the record's end. There is no line end, so records are found by position alone.
    std::string record() const {
        // Cutting at 14 before padding to 15 keeps byte 14 a space, however long the network name
        // is.
        std::string name = network.substr(0, 14);
        name.resize(15, ' ');
        // The date is turned round piece by piece: from "03/15/94" come "94", the slash at index 5
        // and "03/15", which join to "94/03/15".
        return name + node + date.substr(6, 2) + date.substr(5, 1) + date.substr(0, 5) + time +
               direction + sent + received + cps + minutes;
    }
};

// 0 to 99 as two digits.
std::string two_digits(int n) {
    // The tens and the units are each added to '0', so 7 gives "07". A value above 99 would give a
    // character beyond '9' in the first place.
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// Ends each text with LF, the last one too. Cases that need a last line without a newline add the
// bare line themselves, and dos_logs() makes the CR LF variant.
std::string lines(const std::vector<std::string>& texts) {
    std::string result;
    for (const std::string& text : texts) {
        result += text + "\n";
    }
    return result;
}

// Joins the records with nothing between them, as netlog.vtb holds them, so the result is 60 bytes
// for each call.
std::string records(const std::vector<call>& calls) {
    std::string result;
    for (const call& c : calls) {
        result += c.record();
    }
    return result;
}

// The exact message for a file that cannot be opened, netlog.vtb included. It is compared whole,
// so a changed word or a missing newline fails the tests.
std::string could_not_open(const std::string& name) {
    return "I could not open the file \"" + name + "\"\n";
}

// Expected when an append is cut short by the file size limit, whether the limit hits the first
// daily log or a later one.
const std::string write_failed = "I could not write the file \"netlog.vtb\"\n";

// The three standard calls have rising keys: a and b on 03/15/94 at 12:07:30 and 13:40:02, c on
// the next day. An archive ending in a lets both b and c through, and one ending in c lets none of
// them through. Changing a stamp here changes what many cases expect.
const call a{.time = "12:07:30"};
const call b{.time = "13:40:02", .direction = "Fr", .node = "01022", .network = "Meshlink"};
const call c{.date = "03/16/94", .time = "08:00:59", .node = "00003", .cps = "9600"};

// Shares b's key but has another node. Two such calls in one daily log are both appended, because
// lines are compared with the key stored before that log was read and not with each other. A check
// for doubles within a log would lose one of them.
const call b_again = [] {
    call same_key = b;
    same_key.node = "00777";
    return same_key;
}();

// Starts with a letter and not with the mark, so it is never a call record line. It carries its
// own newline and can be put straight before lines().
const std::string banner = "Termlink 2.1 - node 2:417 - log opened\n";

// The daily logs as given, and what netlog.vtb must hold afterwards (nothing: it must not exist).
struct collector_case {
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores,
    // and must differ from the other names of the table.
    const char* name;
    // Everything in the folder before the run, netlog.vtb included where a case starts from an
    // archive. A daily log without an entry is a missing file and stops the run with status 2,
    // whereas an empty string is an empty log and is fine.
    e2e::file_map given;
    // An empty string and no value are different results: logs without calls create an empty file,
    // but a missing netdat2.log creates none. Leftover bytes count too: an archive of 39 nines is
    // replaced once there is something to append and stays when there is not, and 39 nines
    // followed by a whole record are kept.
    std::optional<std::string> netlog;
    // 2 does not mean that nothing was stored. With netdat1.log missing, the records of
    // netdat2.log are kept and netdat0.log is not collected.
    int status = 0;
    // The byte counts in the messages follow from the archive given: a record of 60 bytes plus CR
    // LF makes 62, and 28 bytes before two records put the end at byte 148. With 80 letters and
    // then 100 NUL bytes after the first record, the message still counts 80.
    std::string err;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const collector_case& c, std::ostream* os) {
    *os << c.name;
}

// Exactly one piece as the log reader delivers them. Text behind it on the same line starts a new
// piece, so a call line placed there has its mark in column 0 of that piece and is collected.
const std::string x80(80, '-');

// The key is taken afresh from the archive for each daily log. In the out-of-order case it is
// 12:07:30 for netdat2.log, so 15:00:00, 12:30:00 and 13:00:00 are all appended as they come. The
// last record is then 13:00:00, so netdat1.log loses 12:45:00 and adds 13:30:00. Rows use the
// constants above, which must stay defined before the table, as objects in a source file are
// initialised from top to bottom.
const collector_case collector_cases[] = {
    {"three_calls_among_other_lines",
     {{"netdat2.log",
       lines({"Termlink 2.1", a.line(), "  redial in 30 s", b.line(), c.line(), "Session closed"})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     records({a, b, c}),
     0,
     ""},
    {"calls_of_three_logs_in_order",
     {{"netdat2.log", banner + lines({a.line()})},
      {"netdat1.log", banner + lines({b.line()})},
      {"netdat0.log", banner + lines({c.line()})}},
     records({a, b, c}),
     0,
     ""},
    {"equal_key_skipped_one_second_later_appended",
     {{"netlog.vtb", a.record()},
      {"netdat2.log", lines({call{.node = "09999"}.line(), call{.time = "12:07:31"}.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     a.record() + call{.time = "12:07:31"}.record(),
     0,
     ""},
    {"equal_keys_within_one_log_both_appended",
     {{"netlog.vtb", a.record()},
      {"netdat2.log", lines({b.line(), b_again.line(), a.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     records({a, b, b_again}),
     0,
     ""},
    {"out_of_order_log_compared_against_the_key_that_stood_then_the_last_record",
     {{"netlog.vtb", a.record()},
      {"netdat2.log", lines({call{.time = "15:00:00"}.line(), call{.time = "12:30:00"}.line(),
                             a.line(), call{.time = "13:00:00"}.line()})},
      {"netdat1.log", lines({call{.time = "12:45:00"}.line(), call{.time = "13:30:00"}.line()})},
      {"netdat0.log", ""}},
     records({a, call{.time = "15:00:00"}, call{.time = "12:30:00"}, call{.time = "13:00:00"},
              call{.time = "13:30:00"}}),
     0,
     ""},
    {"century_window",
     {{"netlog.vtb", call{.date = "12/31/99", .time = "23:59:59"}.record()},
      {"netdat2.log", lines({call{.date = "12/30/99"}.line(), call{.date = "01/02/00"}.line()})},
      {"netdat1.log", lines({call{.date = "12/31/79"}.line()})},
      {"netdat0.log", lines({call{.date = "01/01/80"}.line()})}},
     records({call{.date = "12/31/99", .time = "23:59:59"}, call{.date = "01/02/00"},
              call{.date = "12/31/79"}}),
     0,
     ""},
    {"empty_netlog_vtb",
     {{"netlog.vtb", ""},
      {"netdat2.log", lines({a.line(), b.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     records({a, b}),
     0,
     ""},
    {"netlog_vtb_shorter_than_a_record_is_cut_before_records_are_appended",
     {{"netlog.vtb", std::string(39, '9')},
      {"netdat2.log", lines({a.line(), b.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     records({a, b}),
     0,
     ""},
    {"netlog_vtb_shorter_than_a_record_stays_when_nothing_is_appended",
     {{"netlog.vtb", std::string(39, '9')},
      {"netdat2.log", banner},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     std::string(39, '9'),
     0,
     ""},
    {"first_run_cut_short_in_its_first_record",
     {{"netlog.vtb", a.record().substr(0, 40)},
      {"netdat2.log", lines({a.line(), b.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     records({a, b}),
     0,
     ""},
    {"key_is_read_40_bytes_before_the_end_whatever_the_size",
     {{"netlog.vtb", "junk!" + a.record()},
      {"netdat2.log", lines({a.line(), b.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     "junk!" + records({a, b}),
     0,
     ""},
    {"torn_last_record_is_cut_before_the_key_is_read",
     {{"netlog.vtb", a.record() + b.record().substr(0, 25)},
      {"netdat2.log", lines({a.line(), b.line(), c.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     records({a, b, c}),
     0,
     ""},
    {"records_after_a_short_netlog_vtb_are_never_taken_for_a_torn_record",
     {{"netlog.vtb", std::string(39, '9') + a.record()},
      {"netdat2.log", lines({a.line(), b.line()})},
      {"netdat1.log", lines({c.line()})},
      {"netdat0.log", ""}},
     std::string(39, '9') + records({a, b, c}),
     0,
     ""},
    {"torn_last_record_stays_when_netdat2_is_missing",
     {{"netlog.vtb", a.record() + b.record().substr(0, 25)}, {"netdat1.log", lines({c.line()})}},
     a.record() + b.record().substr(0, 25),
     2,
     could_not_open("netdat2.log")},
    {"missing_netdat2_creates_nothing",
     {{"netdat1.log", lines({a.line()})}, {"netdat0.log", lines({b.line()})}},
     std::nullopt,
     2,
     could_not_open("netdat2.log")},
    {"missing_netdat1_keeps_the_records_of_netdat2",
     {{"netdat2.log", lines({a.line()})}, {"netdat0.log", lines({b.line()})}},
     a.record(),
     2,
     could_not_open("netdat1.log")},
    {"missing_netdat0_keeps_the_earlier_records",
     {{"netlog.vtb", a.record()},
      {"netdat2.log", lines({b.line()})},
      {"netdat1.log", lines({c.line()})}},
     records({a, b, c}),
     2,
     could_not_open("netdat0.log")},
    {"logs_without_calls_create_an_empty_netlog_vtb",
     {{"netdat2.log", banner}, {"netdat1.log", ""}, {"netdat0.log", banner}},
     "",
     0,
     ""},
    {"logs_without_calls_leave_netlog_vtb_as_it_was",
     {{"netlog.vtb", a.record()},
      {"netdat2.log", banner},
      {"netdat1.log", ""},
      {"netdat0.log", banner}},
     a.record(),
     0,
     ""},
    {"only_a_mark_in_column_0_makes_a_call_record_line",
     {{"netdat2.log", lines({" " + a.line(), "x" + a.line(), b.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     b.record(),
     0,
     ""},
    {"four_character_network_name",
     {{"netdat2.log", lines({call{.network = "Grid"}.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     "Grid           00417"
     "94/03/15"
     "12:07:30"
     "To"
     "   12.5"
     "    3.0"
     "2400"
     "12.5",
     0,
     ""},
    {"lines_of_79_and_80_characters",
     {{"netdat2.log", lines({call{.network = "Thirteen-char"}.line(),
                             call{.time = "12:07:31", .network = "Fourteen-chars"}.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     records(
         {call{.network = "Thirteen-char"}, call{.time = "12:07:31", .network = "Fourteen-chars"}}),
     0,
     ""},
    {"line_over_80_characters_arrives_in_pieces",
     {{"netdat2.log", lines({call{.network = "InterzoneBackbone=01/01/95"}.line(), x80 + b.line(),
                             x80 + x80 + c.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     "InterzoneBackb 00417"
     "94/03/15"
     "12:07:30"
     "To"
     "   12.5"
     "    3.0"
     "2400"
     "12.5" +
         records({b, c}),
     0,
     ""},
    {"last_line_without_newline",
     {{"netdat2.log", lines({a.line()}) + b.line()},
      {"netdat1.log", c.line()},
      {"netdat0.log", ""}},
     records({a, b, c}),
     0,
     ""},
    {"short_call_lines_filled_with_spaces_but_none_cut_in_its_date_or_time",
     {{"netdat2.log",
       lines({"=", "=03/15/94 12:07:31 To", "=03/15/94 12:0", "=03/1", a.line().substr(0, 58)})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     std::string("                    94/03/1512:07:31To                      ") +
         "               00417"
         "94/03/15"
         "12:07:30"
         "To"
         "   12.5"
         "    3.0"
         "2400"
         "12  ",
     0,
     ""},
    {"nul_byte_is_stored_as_a_space",
     {{"netdat2.log",
       lines({call{.network = std::string("Ar\0net", 6)}.line(),
              call{.time = "12:07:31", .minutes = std::string("3.\0\0", 4)}.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     call{.network = "Ar net"}.record() + call{.time = "12:07:31", .minutes = "3.  "}.record(),
     0,
     ""},
    {"stamps_that_are_no_date_and_time_are_no_calls",
     {{"netdat2.log", lines({a.line(), std::string(70, '='), call{.date = "13/15/94"}.line(),
                             call{.time = "24:00:00"}.line(), call{.time = "12:60:00"}.line(),
                             call{.date = "03/15/9x"}.line(), call{.date = "03.15.94"}.line()})},
      {"netdat1.log", lines({b.line()})},
      {"netdat0.log", lines({c.line()})}},
     records({a, b, c}),
     0,
     ""},
    {"text_appended_to_the_archive_is_refused",
     {{"netlog.vtb", a.record() + std::string(80, 'x')},
      {"netdat2.log", lines({b.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     a.record() + std::string(80, 'x'),
     2,
     "netcollect: the file \"netlog.vtb\" stops being records at byte 60: the 80 bytes after its "
     "last record are no records and no part of one; nothing was appended. Look at them, cut the "
     "file to its first 60 bytes and run netcollect again\n"},
    {"text_appended_to_the_archive_then_nul_bytes_is_refused",
     {{"netlog.vtb", a.record() + std::string(80, 'x') + std::string(100, '\0')},
      {"netdat2.log", lines({b.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     a.record() + std::string(80, 'x') + std::string(100, '\0'),
     2,
     "netcollect: the file \"netlog.vtb\" stops being records at byte 60: the 80 bytes after its "
     "last record are no records and no part of one; nothing was appended. Look at them, cut the "
     "file to its first 60 bytes and run netcollect again\n"},
    {"records_each_followed_by_cr_lf_are_refused",
     {{"netlog.vtb", a.record() + "\r\n" + b.record() + "\r\n"},
      {"netdat2.log", lines({c.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     a.record() + "\r\n" + b.record() + "\r\n",
     2,
     "netcollect: the records of the file \"netlog.vtb\" are each followed by CR LF (62 bytes a "
     "record), which netcollect does not write; nothing was appended. Write it anew without them "
     "(nethist --vtb netlog.vtb.new netlog.vtb), rename netlog.vtb.new to netlog.vtb and run "
     "netcollect again\n"},
    {"records_each_followed_by_lf_are_refused",
     {{"netlog.vtb", a.record() + "\n" + b.record() + "\n"},
      {"netdat2.log", lines({c.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     a.record() + "\n" + b.record() + "\n",
     2,
     "netcollect: the records of the file \"netlog.vtb\" are each followed by LF (61 bytes a "
     "record), which netcollect does not write; nothing was appended. Write it anew without them "
     "(nethist --vtb netlog.vtb.new netlog.vtb), rename netlog.vtb.new to netlog.vtb and run "
     "netcollect again\n"},
    // Records moved by 28 bytes added, the last one's direction and amounts reading as a stamp:
    // the record that stamp begins, which a record appended after them would complete, stands
    // nearer to that record's slot than it does.
    {"records_where_an_append_would_not_be_read_are_refused",
     {{"netlog.vtb",
       std::string(28, ' ') + a.record() +
           call{.time = "12:07:31", .direction = "94", .sent = "/03/151", .received = "2:07:30"}
               .record()},
      {"netdat2.log", lines({c.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     std::string(28, ' ') + a.record() +
         call{.time = "12:07:31", .direction = "94", .sent = "/03/151", .received = "2:07:30"}
             .record(),
     2,
     "netcollect: the file \"netlog.vtb\" is damaged just before byte 148, where a record "
     "appended would not be read as one; nothing was appended. Write it anew without the damage "
     "(nethist --vtb netlog.vtb.new netlog.vtb), rename netlog.vtb.new to netlog.vtb and run "
     "netcollect again\n"},
    {"damaged_records_in_step_after_the_last_record_stay",
     {{"netlog.vtb", a.record() + std::string(120, '=')},
      {"netdat2.log", lines({a.line(), b.line()})},
      {"netdat1.log", ""},
      {"netdat0.log", ""}},
     a.record() + std::string(120, '=') + b.record(),
     0,
     ""},
};

e2e::file_map with_netlog(e2e::file_map files, const std::optional<std::string>& netlog) {
    files.erase("netlog.vtb");
    if (netlog) {
        files["netlog.vtb"] = *netlog;
    }
    return files;
}

// Every daily log given the DOS line end; netlog.vtb stays as it is.
e2e::file_map dos_logs(e2e::file_map files) {
    for (auto& [name, contents] : files) {
        // The archive is not text, and converting it would change the case under test: records
        // each followed by LF would become records followed by CR LF, for which another message is
        // expected.
        if (name != "netlog.vtb") {
            contents = e2e::crlf(contents);
        }
    }
    return files;
}

// Pairs each row with both line ends, so a row runs twice and must expect the same archive for LF
// and CR LF logs.
class collector_table
    : public ::testing::TestWithParam<std::tuple<collector_case, bool /* CR LF */>> {};

TEST_P(collector_table, appends_exactly_the_new_calls) {
    const auto& [cs, dos] = GetParam();
    // The converted logs are written and also compared afterwards. Comparing with cs.given would
    // fail each CR LF run whose logs hold a newline.
    const e2e::file_map given = dos ? dos_logs(cs.given) : cs.given;
    e2e::scratch_dir dir;
    dir.write_all(given);
    const e2e::run_result result = e2e::run(program, {}, dir.path());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, cs.err);
    EXPECT_EQ(result.status, cs.status);
    // Compares the complete folder, so a changed daily log or a stray file left by the run fails
    // the case as well as a wrong archive.
    EXPECT_EQ(dir.files(), with_netlog(given, cs.netlog));
}

INSTANTIATE_TEST_SUITE_P(cases, collector_table,
                         ::testing::Combine(::testing::ValuesIn(collector_cases),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // The suffix keeps the two runs of a row apart, as test names must be
                             // unique within the suite.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_crlf" : "_lf");
                         });

// --help and --version, wherever they stand, answer on standard output and leave the folder as it
// was: no netlog.vtb is created. Every other argument is ignored, as always.
TEST(netcollect, help_and_version_collect_nothing) {
    // These logs hold three new calls on purpose: had the program collected before it answered,
    // netlog.vtb would appear and the folder comparison would fail.
    const e2e::file_map logs = {{"netdat2.log", lines({a.line(), b.line()})},
                                {"netdat1.log", lines({c.line()})},
                                {"netdat0.log", ""}};
    const struct {
        std::vector<std::string> args;
        // Only the beginning is fixed, so the rest of the help and version texts can change
        // without touching this test.
        std::string out_begins;
    } answers[] = {
        {{"--help"}, "Usage: netcollect\n"},
        {{"netdat0.log", "--help"}, "Usage: netcollect\n"},
        {{"--version"}, "netcollect (Vantorel) 1.3\n"},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.args.back());
        // A fresh folder for each argument list, as an archive left by one run would show up in
        // the next comparison.
        e2e::scratch_dir dir;
        dir.write_all(logs);
        const e2e::run_result result = e2e::run(program, answer.args, dir.path());
        EXPECT_EQ(result.status, 0);
        // rfind() with position 0 can match at the very start only, so this is a test for a
        // prefix. A result of npos means the output begins otherwise.
        EXPECT_EQ(result.out.rfind(answer.out_begins, 0), 0U) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(dir.files(), logs);
    }
    // Near misses of the known options. They must not stop the run or print anything: the calls
    // are collected just as without arguments.
    for (const std::vector<std::string>& ignored :
         std::vector<std::vector<std::string>>{{"netdat0.log"}, {"-h"}, {"--hel"}, {"/?"}}) {
        SCOPED_TRACE(ignored.front());
        e2e::scratch_dir dir;
        dir.write_all(logs);
        const e2e::run_result result = e2e::run(program, ignored, dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out + result.err, "");
        EXPECT_EQ(dir.files(), with_netlog(logs, records({a, b, c})));
    }
}

// The records as bytes, spelled out once, so that the call helper cannot hide a layout fault.
TEST(netcollect, creates_netlog_vtb_of_three_records_without_line_ends) {
    e2e::scratch_dir dir;
    // CR LF logs with a banner in front: neither the CR nor the banner may leave a trace in the
    // archive. The two arguments of the run are of the ignored kind.
    dir.write_all({{"netdat2.log", e2e::crlf(banner + lines({a.line(), b.line(), c.line()}))},
                   {"netdat1.log", ""},
                   {"netdat0.log", ""}});
    const e2e::run_result result = e2e::run(program, {"-x", "ignored"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out + result.err, "");
    // Adjacent literals join, so this is one string of 180 bytes, 60 for each call. It must not be
    // rebuilt with record(), which would repeat a mistake in the layout on both sides.
    EXPECT_EQ(e2e::read_file(dir.path() / "netlog.vtb"),
              "Arcnet         0041794/03/1512:07:30To   12.5    3.02400"
              "12.5"
              "Meshlink       0102294/03/1513:40:02Fr   12.5    3.02400"
              "12.5"
              "Arcnet         0000394/03/1608:00:59To   12.5    3.09600"
              "12.5");
}

TEST(netcollect, second_run_over_unchanged_logs_appends_nothing) {
    e2e::scratch_dir dir;
    // One call in each log, so the second run has to skip calls in all three files. The last
    // stored key is c's, and none of the three calls is later than it.
    const e2e::file_map given = {{"netdat2.log", e2e::crlf(banner + lines({a.line()}))},
                                 {"netdat1.log", e2e::crlf(lines({b.line()}))},
                                 {"netdat0.log", e2e::crlf(lines({c.line()}))}};
    dir.write_all(given);
    // The first run is asserted and not just expected, since the comparison after the second run
    // says nothing unless the first one stored the three calls.
    ASSERT_EQ(e2e::run(program, {}, dir.path()).status, 0);
    const e2e::file_map after_first = dir.files();
    ASSERT_EQ(after_first, with_netlog(given, records({a, b, c})));
    const e2e::run_result second = e2e::run(program, {}, dir.path());
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out + second.err, "");
    EXPECT_EQ(dir.files(), after_first);
}

// Line ends of DOS text: only a CR directly before an LF is dropped.
TEST(netcollect, lone_carriage_returns_are_ordinary_characters) {
    // Columns 0 to 65, which is all of a's line before the network name. What is added lands in
    // the name field, where a kept CR can be seen.
    const std::string before = a.line().substr(0, 66);
    const std::string spaces(60, ' ');
    // In "Arcnet\r\r\n" the second CR belongs to the line end and the first is stored. A CR at the
    // end of the file has no LF behind it and is stored too. In the last row the CR after the LF
    // takes column 0 of the next line, so the mark stands in column 1 and that line gives no
    // second record.
    struct {
        std::string log;
        std::string name; // record bytes 0-14
    } cases[] = {
        {before + "Ar\rnet\r\n", "Ar\rnet         "},
        {before + "Arcnet\r\r\n", "Arcnet\r        "},
        {before + "Arcnet\r", "Arcnet\r        "},
        {before + "Arcnet\n\r" + before.substr(1), "Arcnet         "},
    };
    for (const auto& cs : cases) {
        e2e::scratch_dir dir;
        dir.write_all({{"netdat2.log", cs.log}, {"netdat1.log", ""}, {"netdat0.log", ""}});
        const e2e::run_result result = e2e::run(program, {}, dir.path());
        EXPECT_EQ(result.status, 0);
        // From byte 15 on the record must equal a's: a CR in the name takes one place of the field
        // and may not move what follows.
        EXPECT_EQ(e2e::read_file(dir.path() / "netlog.vtb"), cs.name + a.record().substr(15))
            << ::testing::PrintToString(cs.log);
    }
}

// Many calls: several read blocks and several write batches, with every kind of line end, and
// continued from records already stored.
TEST(netcollect, large_logs_across_blocks_and_batches) {
    std::vector<call> calls;
    // Keys rise strictly, one minute a call and one month every 1000 calls: call 0 is 01/15/94
    // 02:00:30, call 999 is 01/15/94 18:39:30 and call 1000 is 02/15/94 02:00:30. Were two out of
    // order across a log boundary, the later log's call would be skipped. The count must stay at
    // 9000 or less, as the month is built with a single digit.
    for (int i = 0; i < 9000; ++i) {
        call next{.date = "0" + std::to_string(1 + i / 1000) + "/15/94",
                  .time = two_digits(2 + i % 1000 / 60) + ":" + two_digits(i % 1000 % 60) + ":30",
                  .node = std::to_string(10000 + i)};
        // Names change from call to call, NetA to NetZ, so a record stored in the wrong place or
        // put together from two calls does not match.
        next.network = std::string("Net") + static_cast<char>('A' + i % 26);
        calls.push_back(next);
    }
    std::string log[3];
    const char* const ends[] = {"\n", "\r\n", "\r\n"};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Splits the calls into thirds of 3000: 0 to 2999 go to netdat2.log, 3000 to 5999 to
        // netdat1.log and the rest to netdat0.log. The oldest calls must be in netdat2.log, which
        // is collected first.
        std::string& to = log[i * 3 / calls.size()];
        to += calls[i].line() + ends[i % 3];
        // Lines that are no calls shift the following ones against the read blocks. The line of
        // exactly 80 characters also leaves its newline as a piece of its own, which must not be
        // taken for a call.
        if (i % 7 == 0) {
            to += banner + x80 + "\r\n";
        }
    }
    e2e::scratch_dir dir;
    // The archive already holds the first 100 calls, which are in netdat2.log as well. Its last
    // key is that of call 99, so collecting must resume at call 100.
    dir.write_all({{"netlog.vtb", records({calls.begin(), calls.begin() + 100})},
                   {"netdat2.log", log[0]},
                   {"netdat1.log", log[1]},
                   {"netdat0.log", log[2]}});
    const e2e::run_result result = e2e::run(program, {}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out + result.err, "");
    const std::string stored = e2e::read_file(dir.path() / "netlog.vtb");
    // Comparing inside EXPECT_TRUE keeps a failure from printing both strings of 540,000 bytes;
    // the size is given instead.
    EXPECT_TRUE(stored == records({calls.begin(), calls.begin() + 100}) +
                              records({calls.begin() + 100, calls.end()}))
        << "netlog.vtb holds " << stored.size() << " bytes";
}

// A pipe would hold the run in its open for ever, a device take records it cannot keep: both are
// refused before they are opened.
TEST(netcollect, netlog_vtb_that_is_no_regular_file_is_refused) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: Windows has no /dev/full and no FIFO";
    }
    const std::string refused = "netcollect: the file \"netlog.vtb\" is no regular file (a pipe "
                                "or a device); records are appended to a regular file only\n";
    // Both kinds must be refused with the same message. The device is reached through a symbolic
    // link, so the program has to judge what the link leads to.
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a device");
        e2e::scratch_dir dir;
        dir.write_all(
            {{"netdat2.log", lines({a.line()})}, {"netdat1.log", ""}, {"netdat0.log", ""}});
        const fs::path netlog = dir.path() / "netlog.vtb";
        if (fifo) {
            ASSERT_EQ(mkfifo(netlog.c_str(), 0644), 0);
        } else {
            fs::create_symlink("/dev/full", netlog);
        }
        const e2e::run_result result = e2e::run(program, {}, dir.path());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, refused);
        // symlink_status() does not follow the link, so this shows that the pipe or the link
        // itself is still there and was not replaced by a regular file.
        EXPECT_EQ(fs::symlink_status(netlog).type(),
                  fifo ? fs::file_type::fifo : fs::file_type::symlink);
    }
}

TEST(netcollect, netlog_vtb_that_cannot_be_opened_for_appending_is_reported) {
    e2e::scratch_dir dir;
    dir.write_all({{"netdat2.log", lines({a.line()})}, {"netdat1.log", ""}, {"netdat0.log", ""}});
    // A directory under that name is reported with the plain message for a file that could not be
    // opened, not with the one for a pipe or device.
    fs::create_directory(dir.path() / "netlog.vtb");
    const e2e::run_result result = e2e::run(program, {}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, could_not_open("netlog.vtb"));
}

TEST(netcollect, unreadable_daily_log_is_reported) {
    // Permission bits do not stop root from reading, so the run would succeed and the expected
    // error would not come.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    e2e::scratch_dir dir;
    dir.write_all({{"netdat2.log", lines({a.line()})}, {"netdat1.log", ""}, {"netdat0.log", ""}});
    fs::permissions(dir.path() / "netdat1.log", fs::perms::none);
    const e2e::run_result result = e2e::run(program, {}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, could_not_open("netdat1.log"));
    // The call of netdat2.log is stored although the run fails: a log's records are written before
    // the next log is needed.
    EXPECT_EQ(e2e::read_file(dir.path() / "netlog.vtb"), a.record());
}

TEST(netcollect, daily_log_that_cannot_be_read_is_reported) {
    if (e2e::windows_programs()) {
        GTEST_SKIP() << "Linux only: Windows opens no directory as a file to read";
    }
    // A directory opens for reading but every read of it fails, also for root.
    e2e::scratch_dir dir;
    // netdat0.log holds a call here so that the last check can show that the run ends at the
    // unreadable log and does not go on to the next.
    dir.write_all({{"netdat2.log", lines({a.line()})}, {"netdat0.log", lines({c.line()})}});
    fs::create_directory(dir.path() / "netdat1.log");
    const e2e::run_result result = e2e::run(program, {}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // Reading, not opening, is what fails here, and the message says so. A failed read must not
    // pass for the end of an empty log.
    EXPECT_EQ(result.err, "I could not read the file \"netdat1.log\"\n");
    EXPECT_EQ(e2e::read_file(dir.path() / "netlog.vtb"), a.record());
}

TEST(netcollect, hostile_bytes_give_no_record) {
    // The 256 values include LF, CR and the mark itself, so the string is cut into lines at places
    // a real log would not have.
    std::string every_byte;
    for (int i = 0; i < 256; ++i) {
        every_byte += static_cast<char>(i);
    }
    std::string high_call = a.line();
    // Overwrites every third character from column 1 with a byte of 0x80 or above. Column 0 keeps
    // its mark, so the line is still taken for a call record line and has to be turned down by its
    // date and time.
    for (std::size_t i = 1; i < high_call.size(); i += 3) {
        high_call[i] = static_cast<char>(0x80 + i);
    }
    const struct {
        const char* name;
        // In the row of NUL bytes, 480 of them are six full pieces, so the mark behind them stands
        // in column 0 of the seventh and its NUL bytes are looked at as the fields of a call.
        std::string log;
    } cases[] = {
        {"every byte value", "=" + every_byte + "\n=" + every_byte + every_byte},
        {"high bytes in a call", high_call + "\r\n" + high_call},
        {"nul bytes", std::string(480, '\0') + "=" + std::string(100, '\0')},
        {"a line of 100000 characters", "=" + std::string(100000, '=') + "\r\n"},
        {"no newline at all", std::string(20000, '=')},
        {"lone carriage returns", "=" + std::string(5000, '\r')},
    };
    // None of them is a call with a date and a time; the call after them is, once.
    for (const auto& c : cases) {
        e2e::scratch_dir dir;
        // The newline before a's line ends whatever the bytes left open, so that the call starts
        // in column 0. The same log is given twice, and the second copy must add nothing because
        // its key is already stored.
        const std::string log = c.log + "\n" + a.line() + "\n";
        dir.write_all({{"netdat2.log", log}, {"netdat1.log", log}, {"netdat0.log", ""}});
        const e2e::run_result result = e2e::run(program, {}, dir.path());
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out + result.err, "") << c.name;
        EXPECT_EQ(e2e::read_file(dir.path() / "netlog.vtb"), a.record()) << c.name;
    }
}

// The sample daily logs of examples/ and the archive they make, 33 records.
e2e::file_map sample_logs() {
    return e2e::sample_logs(EXAMPLES_DIR);
}

// Makes the reference archive by running the program over undamaged logs in a folder of its own.
// Tests then damage copies of it and compare with it, so they check recovery, not the record
// layout.
std::string sample_archive() {
    e2e::scratch_dir dir;
    dir.write_all(sample_logs());
    e2e::run(program, {}, dir.path());
    return e2e::read_file(dir.path() / "netlog.vtb");
}

// Counts the NUL bytes alone. Pieces of records cut off together with them are not included, and a
// torn record without NUL bytes is cut with no message.
std::string nul_bytes_cut(int count) {
    return "netcollect: cut " + std::to_string(count) +
           " NUL bytes off the end of the file \"netlog.vtb\": a power cut left them where records "
           "were being appended\n";
}

// An archive whose end a power cut or a lost byte damaged, collected again from the daily logs it
// was collected from: every call once, and a warning only for the NUL bytes.
TEST(netcollect, damaged_end_of_the_sample_archive_collected_again) {
    const std::string full = sample_archive();
    // The offsets below assume 33 records, the last one starting at byte 1920. With other sample
    // logs they would hit other fields, so the test stops here.
    ASSERT_EQ(full.size(), 33u * 60);
    const std::string nuls(720, '\0');
    std::string byte_lost_in_last_record = full;
    // Byte 1975 is byte 55 of the last record, the end of its cps field. The key at bytes 1940 to
    // 1955 is still readable, yet the record is one byte short and must be collected again, not
    // kept because of its key.
    byte_lost_in_last_record.erase(1975, 1);
    // A later block on the disk before an earlier one: the end of the append written, a block
    // before it not.
    std::string block_unwritten = full;
    // Blanks records 30 and 31 and the first half of record 32; the last 30 bytes stay. The file
    // still has its full 1980 bytes, so its size does not give the damage away. All of it from
    // byte 1800 on is to be cut and collected again, with 150 NUL bytes reported.
    std::fill(block_unwritten.begin() + 1800, block_unwritten.begin() + 1950, '\0');
    const struct {
        const char* name;
        std::string given;
        std::string err;
    } cases[] = {
        {"NUL bytes after 20 records", full.substr(0, 1200) + nuls.substr(0, 700),
         nul_bytes_cut(700)},
        {"NUL bytes of whole records", full.substr(0, 1200) + nuls, nul_bytes_cut(720)},
        {"NUL bytes after part of a record", full.substr(0, 1230) + nuls.substr(0, 670),
         nul_bytes_cut(670)},
        {"NUL bytes only", nuls.substr(0, 700), nul_bytes_cut(700)},
        {"a byte lost in the last record, after its key", byte_lost_in_last_record, ""},
        {"a torn last record", full.substr(0, 1950), ""},
        {"a block of NUL bytes before the last part of a record", block_unwritten,
         nul_bytes_cut(150)},
        {"NUL bytes and then a byte", full.substr(0, 1200) + nuls.substr(0, 61) + "x",
         nul_bytes_cut(61)},
        {"NUL bytes and then a torn record",
         full.substr(0, 1200) + nuls.substr(0, 100) + full.substr(1300, 40), nul_bytes_cut(100)},
        {"a torn record shorter than a record", full.substr(0, 30), ""},
        {"NUL bytes, then the tail of a record and the head of the next",
         full.substr(0, 1200) + nuls.substr(0, 100) + full.substr(1300, 70), nul_bytes_cut(100)},
        {"the tail of a record and the head of the next among NUL bytes",
         full.substr(0, 1200) + nuls.substr(0, 100) + full.substr(1300, 70) + nuls.substr(0, 50),
         nul_bytes_cut(150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::scratch_dir dir;
        // The logs still hold all the calls of the archive, which is why cutting the damaged end
        // loses nothing and each row must end up equal to the undamaged archive.
        e2e::file_map given = sample_logs();
        given["netlog.vtb"] = c.given;
        dir.write_all(given);
        const e2e::run_result result = e2e::run(program, {}, dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(e2e::read_file(dir.path() / "netlog.vtb") == full);
    }
}

// Pieces of records after the last record, more than a torn record, that are not the records the
// run appends there: text, left as it is.
TEST(netcollect, pieces_after_the_last_record_that_are_no_torn_append_are_refused) {
    const std::string full = sample_archive();
    // 20 whole records, 100 NUL bytes and then bytes 1300 to 1369: the tail of record 21 and the
    // head of record 22. That makes 170 bytes after the last whole record. With the full logs the
    // same bytes are cut and collected again, as the test above shows.
    const std::string torn = full.substr(0, 1200) + std::string(100, '\0') + full.substr(1300, 70);
    // With the two later logs emptied, the calls these pieces came from can no longer be matched.
    // Cutting the pieces would then destroy the last trace of them, so the run must refuse.
    e2e::file_map first_day = sample_logs();
    first_day["netdat1.log"] = "";
    first_day["netdat0.log"] = "";
    const struct {
        const char* name;
        e2e::file_map logs;
        // In the second row the logs are complete, but byte 1340, within the 70 bytes kept, is
        // changed. One byte that differs from what the run would append is enough for a refusal.
        std::string given;
    } cases[] = {
        {"calls gone from the daily logs", first_day, torn},
        {"a byte that is none of the calls'", sample_logs(),
         std::string(torn).replace(1340, 1, "x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::scratch_dir dir;
        e2e::file_map given = c.logs;
        given["netlog.vtb"] = c.given;
        dir.write_all(given);
        const e2e::run_result result = e2e::run(program, {}, dir.path());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  "netcollect: the file \"netlog.vtb\" stops being records at byte 1200: the 170 "
                  "bytes after its last record are no records and no part of one; nothing was "
                  "appended. Look at them, cut the file to its first 1200 bytes and run netcollect "
                  "again\n");
        // A refusal must come before anything is written: the archive keeps its damaged end and
        // the daily logs are as given.
        EXPECT_EQ(dir.files(), given);
    }
}

// Blocks of an append written out of order: a hole of NUL bytes inside the archive, the records
// after it on the disk. The calls of the hole are filled in place from the daily logs that hold
// them, the hole and the part of a record after it alike; where the daily logs no longer hold
// them, the hole is left and named, and the run goes on.
TEST(netcollect, hole_inside_the_archive_filled_from_the_daily_logs) {
    const std::string full = sample_archive();
    const e2e::file_map logs = sample_logs();
    // The daily logs without the two calls of records 20 and 21.
    e2e::file_map without = logs;
    // Records 20 and 21 start at 20 * 60 = 1200 and 21 * 60 = 1260.
    for (const std::size_t at : {1200u, 1260u}) {
        const std::string record = full.substr(at, 60);
        // Rebuilds the start of the log line from the record's key: month and day from bytes 23 to
        // 27, the slash from 22, the year from 20 and 21, the time from 28 to 35. "94/03/15" and
        // "12:07:30" give "=03/15/94 12:07:30", which finds the call whichever log holds it.
        const std::string line = "=" + record.substr(23, 5) + record.substr(22, 1) +
                                 record.substr(20, 2) + " " + record.substr(28, 8);
        for (auto& [name, text] : without) {
            const std::size_t found = text.find(line);
            if (found != std::string::npos) {
                // Erases through the newline, so no empty line is left and the next line still
                // starts in column 0.
                text.erase(found, text.find('\n', found) + 1 - found);
            }
        }
    }
    // Without this check a search that found nothing would leave the logs complete, and the row
    // for calls gone from the logs would test something else.
    ASSERT_NE(without, logs);
    // Blanks the bytes from `from` up to but not including `to` in a copy of the archive. The size
    // does not change, so the records behind the hole keep their places.
    const auto with_hole = [&](std::size_t from, std::size_t to) {
        std::string archive = full;
        std::fill(archive.begin() + static_cast<std::ptrdiff_t>(from),
                  archive.begin() + static_cast<std::ptrdiff_t>(to), '\0');
        return archive;
    };
    const std::string left =
        "netcollect: the 120 bytes at byte 1200 of the file \"netlog.vtb\" are NUL bytes among "
        "its records, where the daily logs do not hold the calls that a power cut left unwritten; "
        "they are left as they are. Mend the file with nethist --vtb mended.vtb netlog.vtb\n";
    const struct {
        const char* name;
        e2e::file_map logs;
        // Filling works on whole records. The hole from 1210 to 1300 lies inside records 20 and 21
        // and is reported as 120 bytes at byte 1200. The hole from 0 to 1930 reaches 10 bytes into
        // the last record and is reported as 1980 bytes, 33 calls.
        std::string given;
        std::string netlog;
        std::string err;
    } cases[] = {
        {"two records", logs, with_hole(1200, 1320), full,
         "netcollect: filled the 120 bytes at byte 1200 of the file \"netlog.vtb\", NUL bytes a "
         "power cut left, with the 2 calls of the daily logs that were there\n"},
        {"a block boundary inside records", logs, with_hole(1210, 1300), full,
         "netcollect: filled the 120 bytes at byte 1200 of the file \"netlog.vtb\", NUL bytes a "
         "power cut left, with the 2 calls of the daily logs that were there\n"},
        {"the start of the file, then the last record alone", logs, with_hole(0, 1930), full,
         "netcollect: filled the 1980 bytes at byte 0 of the file \"netlog.vtb\", NUL bytes a "
         "power cut left, with the 33 calls of the daily logs that were there\n"},
        {"calls gone from the daily logs", without, with_hole(1200, 1320), with_hole(1200, 1320),
         left},
        {"a byte that is none of the calls'", logs, with_hole(1200, 1320).replace(1250, 1, "x"),
         with_hole(1200, 1320).replace(1250, 1, "x"), left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::scratch_dir dir;
        e2e::file_map given = c.logs;
        given["netlog.vtb"] = c.given;
        dir.write_all(given);
        const e2e::run_result result = e2e::run(program, {}, dir.path());
        // Status 0 also for a hole that stays: it is reported on standard error, but unlike bad
        // bytes at the end of the archive it does not stop the collecting.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(e2e::read_file(dir.path() / "netlog.vtb") == c.netlog);
    }
}

// A byte lost inside the archive moves every record after it; the next day's calls are appended
// after the last record where it now stands, none lost and none doubled, and nothing of the old
// bytes is cut. So too after such a run was cut short in its first record, or by a power cut that
// left NUL bytes: the part of a record is cut where the moved records end.
TEST(netcollect, byte_lost_inside_the_archive_then_a_day_collected) {
    std::string damaged = sample_archive();
    // Byte 1205 lies in the name of record 20. From there on each record starts one byte earlier,
    // and the archive ends at byte 1979, so record starts can no longer be counted as multiples of
    // 60 from the start of the file.
    damaged.erase(1205, 1);
    const e2e::file_map logs = sample_logs();
    const call next_day[] = {
        call{.date = "03/17/94", .time = "01:02:03"},
        call{.date = "03/17/94", .time = "22:10:00", .direction = "Fr", .network = "Tidewire"},
    };
    const std::string appended = records({next_day[0], next_day[1]});
    const struct {
        const char* name;
        // A size divisible by 60 proves nothing here: 1979 bytes with one whole record and one
        // byte more make 2040, which is 34 * 60, although the last record is torn.
        std::string given;
        std::string err;
    } cases[] = {
        {"the archive as it was", damaged, ""},
        {"a torn first record after it", damaged + appended.substr(0, 30), ""},
        {"a torn record of 59 bytes after it", damaged + appended.substr(0, 59), ""},
        {"a whole and a torn record after it", damaged + appended.substr(0, 61), ""},
        {"NUL bytes after part of a record",
         damaged + appended.substr(0, 69) + std::string(51, '\0'), nul_bytes_cut(51)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::scratch_dir dir;
        // The logs have moved on by a day: the former netdat1.log is now netdat2.log, the former
        // netdat0.log is netdat1.log, and the new day is netdat0.log. The old calls still in them
        // must be recognised by the last key, though it stands one byte off its place.
        dir.write_all(
            {{"netlog.vtb", c.given},
             {"netdat2.log", logs.at("netdat1.log")},
             {"netdat1.log", logs.at("netdat0.log")},
             {"netdat0.log", e2e::crlf(banner + lines({next_day[0].line(), next_day[1].line()}))}});
        const e2e::run_result result = e2e::run(program, {}, dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        // The damaged part must come back byte for byte, with the short record 20 not mended,
        // followed by the two new records just once.
        EXPECT_TRUE(e2e::read_file(dir.path() / "netlog.vtb") == damaged + appended);
    }
}

// A text of the shape of a stamp in the kilobyte fields of a call ("99/12/31" and "23:59:59") is
// nearer no slot's place than the records' own stamps: after a lost byte and a torn append, the
// torn record is cut where the moved records end and the next call is appended.
TEST(netcollect, stamp_in_the_fields_of_a_moved_record_is_not_taken_for_a_key) {
    // The three fields join to "99/12/31" and "23:59:59" at bytes 38 to 53 of the record, 18 bytes
    // behind its real key. Taken for the key, that stamp would make c, a call of 1994, look old
    // and c would be lost.
    const call planted{.time = "13:40:02", .sent = "99/12/3", .received = "123:59:", .cps = "59  "};
    std::string moved = records({a, planted});
    // Byte 10 is one of the spaces that fill up a's name, so no key is harmed, but both records
    // now end one byte early.
    moved.erase(10, 1);
    e2e::scratch_dir dir;
    dir.write_all({{"netlog.vtb", moved + c.record().substr(0, 30)},
                   {"netdat2.log", lines({a.line(), planted.line(), c.line()})},
                   {"netdat1.log", ""},
                   {"netdat0.log", ""}});
    const e2e::run_result result = e2e::run(program, {}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_TRUE(e2e::read_file(dir.path() / "netlog.vtb") == moved + c.record());
}

// A call whose minutes end in a NUL byte is stored with a space there, so no later run takes it
// for the NUL bytes of a power cut: it stays while the daily logs rotate past it.
TEST(netcollect, call_ending_in_nul_is_kept_over_a_week_of_rotations) {
    const call nul_ended{.time = "23:00:00", .minutes = std::string(" 3.\0", 4)};
    const call late{.date = "03/21/94"};
    // The first entry is a day without calls before the test begins, and the banner keeps each log
    // from being empty.
    std::vector<std::string> day_logs(8, banner);
    // The NUL is the last character of the minutes and so the last byte of the record, which puts
    // it at the very end of the archive.
    day_logs[1] += lines({a.line(), nul_ended.line()});
    day_logs[7] += lines({late.line()});
    e2e::scratch_dir dir;
    for (std::size_t day = 1; day < day_logs.size(); ++day) {
        SCOPED_TRACE(day);
        // Day 1 has no log two days back, so it uses entry 0 twice; from day 2 on the index is day
        // - 2. The calls of day 1 are in the logs of the runs on days 1 to 3. From day 4 on a
        // record cut by mistake could not be collected again.
        dir.write_all({{"netdat2.log", day_logs[day - 1 - (day > 1)]},
                       {"netdat1.log", day_logs[day - 1]},
                       {"netdat0.log", day_logs[day]}});
        const e2e::run_result result = e2e::run(program, {}, dir.path());
        EXPECT_EQ(result.status, 0);
        // Checked after each day, since a run that took the ending for damage would give a
        // warning.
        EXPECT_EQ(result.out + result.err, "");
    }
    call stored = nul_ended;
    stored.minutes = " 3. ";
    EXPECT_EQ(e2e::read_file(dir.path() / "netlog.vtb"), records({a, stored, late}));
}

// Runs the program with a limit on the size of the files it writes, so that an append is cut short
// in the middle of a record; SIGXFSZ ignored before the program starts or left to the program.
// Standard output and error are captured beside the directory.
e2e::run_result run_with_file_size_limit(const fs::path& dir, rlim_t limit, bool ignore_signal) {
    // Kept outside the folder, so that a test comparing the folder's files does not meet them.
    const fs::path out_file = dir.string() + ".stdout";
    const fs::path err_file = dir.string() + ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        // Soft and hard limit are the same, so the program cannot raise its limit again unless it
        // is privileged. It is set in the child alone and leaves the test program free to write.
        const rlimit rl{limit, limit};
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The output files are opened before the change of directory, so a relative path still
        // means the same place. The limit covers them too, but the short message expected fits
        // well within it.
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0 ||
            setrlimit(RLIMIT_FSIZE, &rl) != 0) {
            // _exit() leaves without running the exit handlers or flushing the buffers that the
            // child copied from the test program. 126 and 127 differ from the program's own 0 and
            // 2, so a failed set-up is not mistaken for a result.
            _exit(126);
        }
        // Ignored and default signal settings both survive execl(). By default SIGXFSZ ends the
        // process, so in that mode the program must deal with the signal itself to report the
        // failed write.
        std::signal(SIGXFSZ, ignore_signal ? SIG_IGN : SIG_DFL);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    e2e::run_result result;
    // A run ended by a signal gives 128 plus its number, which cannot be confused with the
    // expected status 2.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = e2e::read_file(out_file);
    result.err = e2e::read_file(err_file);
    fs::remove(out_file);
    fs::remove(err_file);
    return result;
}

TEST(netcollect, append_cut_short_leaves_only_whole_records) {
    if (e2e::windows_programs()) {
        GTEST_SKIP()
            << "Linux only: Windows has no limit on the size of the files a process writes";
    }
    std::vector<call> calls;
    std::string log;
    for (int i = 0; i < 2500; ++i) {
        // One second apart from 10:00:00 to 10:41:39, so the keys rise strictly and no call is
        // skipped.
        calls.push_back(call{.time = two_digits(10 + i / 3600) + ":" + two_digits(i / 60 % 60) +
                                     ":" + two_digits(i % 60),
                             .node = std::to_string(10000 + i)});
        log += calls.back().line() + "\r\n";
    }
    // 64 bytes: four that belong to no record and one record older than all the calls. The four
    // put the records off the multiples of 60, so the cut after a failed write has to be worked
    // out from where this run began to append.
    const std::string stored = "old:" + call{.time = "00:00:00"}.record();
    // Limits that cut the first batch, a later batch, the last batch of a log (where a stream
    // buffer would still hold the tail of the batch) and a batch of a later log.
    for (const rlim_t limit : {150, 64 + 61440 + 1000, 64 + 75000 - 500, 64 + 140000}) {
        for (const bool ignore_signal : {true, false}) {
            SCOPED_TRACE(std::to_string(limit) + (ignore_signal ? ", SIGXFSZ ignored" : ""));
            e2e::scratch_dir dir;
            // All lines have the same length, so half of the log's size falls between two lines:
            // each file gets 1250 whole calls, or 75,000 bytes of records.
            dir.write_all({{"netlog.vtb", stored},
                           {"netdat2.log", log.substr(0, log.size() / 2)},
                           {"netdat1.log", log.substr(log.size() / 2)},
                           {"netdat0.log", ""}});
            const e2e::run_result result =
                run_with_file_size_limit(dir.path(), limit, ignore_signal);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, write_failed);
            // The whole records that fit below the limit. For 150 that is (150 - 64) / 60 = 1, for
            // the others 1040, 1241 and 2333; the last is more than 1250 and so falls in
            // netdat1.log. The bytes written of the next record must be gone again when the
            // program ends.
            const std::size_t whole = (limit - stored.size()) / 60;
            EXPECT_EQ(e2e::read_file(dir.path() / "netlog.vtb"),
                      stored + records({calls.begin(), calls.begin() + whole}));
        }
    }
}

} // namespace
