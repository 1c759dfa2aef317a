/*
 * Checks how nethist turns its arguments into a run: the parsed values, the one output chosen, the
 * exact text of each refusal, and the table that ties outputs to options. Most tests go through
 * parse(), which hands parse_arguments a fixed clock, and then read the run_options it filled or
 * the message it gave. They start each parse from a new run_options, so nothing set by one case
 * reaches the next. The OutputTable tests build their command lines from the program's own tables,
 * so a new row or option is covered without a change here. The last test calls run itself and
 * reads back what it wrote to the two streams.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "nethist.h"
#include "scratch.h"
#include "text/utf8.h"

namespace nethist {
namespace {

// The clock of the runs parsed here: 2026-12-24 18:30.
const date_time test_clock{day_number({2026, 12, 24}), (18 * 60 + 30) * 60};

// The clock is passed in rather than read, so a relative date has one fixed answer: yesterday is
// 2026-12-23 on whatever day the tests run.
parse_result parse(const std::vector<std::string_view>& arguments, run_options& options) {
    return parse_arguments(arguments, test_clock, options);
}

// One request in four spellings must give the same options: long with a space, long with '=',
// short with the value attached or apart, and long names cut to a prefix no other option shares.
TEST(Options, LongShortAttachedAndAbbreviated) {
    // The spellings also vary the values: 961 and 00961 both give node number 961, and 94/03 and
    // 1994-03 both name March 1994. In the last row '--' ends the options, and the word after it
    // is still taken as the file.
    const std::vector<std::vector<std::string_view>> same = {
        {"--by", "node", "--from", "94/03", "--network", "Tide", "--node", "961", "--direction",
         "to", "--rounded", "archive.vtb"},
        {"--by=node", "--from=94/03", "--network=Tide", "--node=00961", "--direction=to", "-R",
         "archive.vtb"},
        {"-bnode", "-f", "1994-03", "-nTide", "--node", "961", "-d", "to", "--round",
         "archive.vtb"},
        {"--by", "node", "--fr", "94/03", "--netw", "Tide", "--nod", "961", "--dir", "to", "-R",
         "--", "archive.vtb"},
    };
    for (const auto& arguments : same) {
        run_options o;
        const parse_result r = parse(arguments, o);
        // ASSERT leaves the whole test at the first spelling refused, since the values below mean
        // nothing after a failed parse.
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(o.by, grouping::node);
        // A month given to --from stands for its first day, here 1994-03-01.
        EXPECT_EQ(o.select.first_day, day_number({1994, 3, 1}));
        EXPECT_EQ(o.select.network_prefix, "Tide");
        EXPECT_EQ(o.select.node_number, 961);
        EXPECT_EQ(o.select.direction, direction_choice::to);
        EXPECT_TRUE(o.rounded);
        EXPECT_EQ(o.file, "archive.vtb");
        EXPECT_EQ(o.output, output_form{summary_form::table});
    }
}

// --direction as the outputs and the records write it, in any case.
TEST(Options, DirectionInAnyCase) {
    // The short form Fr is taken as well as the whole word, but other words are not: Errors below
    // has 'toward' and 'in' refused.
    for (const auto& [word, choice] : std::vector<std::pair<std::string_view, direction_choice>>{
             {"to", direction_choice::to},
             {"To", direction_choice::to},
             {"TO", direction_choice::to},
             {"from", direction_choice::from},
             {"From", direction_choice::from},
             {"Fr", direction_choice::from},
             {"fr", direction_choice::from}}) {
        run_options o;
        ASSERT_TRUE(parse({"--direction", word}, o).ok) << word;
        EXPECT_EQ(o.select.direction, choice) << word;
    }
}

// With no arguments the parse succeeds and leaves a complete run: netlog.vtb, the summary table,
// and months as the group when --by is not given.
TEST(Options, OutputsAndDefaults) {
    run_options o;
    ASSERT_TRUE(parse({}, o).ok);
    EXPECT_EQ(o.file, "netlog.vtb");
    EXPECT_EQ(o.output, output_form{summary_form::table});
    EXPECT_EQ(o.grouping_or_month(), grouping::month);
    // now_given stays empty while now holds the clock, so a caller can tell a --now on the command
    // line from the default.
    EXPECT_FALSE(o.now_given);
    EXPECT_EQ(o.now, test_clock);

    // A month given to --to stands for its last day. 00/02 is read as February 2000, a leap year,
    // so the day is the 29th and not the 28th.
    run_options to_month;
    ASSERT_TRUE(parse({"--to", "00/02"}, to_month).ok);
    EXPECT_EQ(to_month.select.last_day, day_number({2000, 2, 29}));

    // After '--' a word is a file name even when it is spelled like an option, so --list must not
    // change the output from the table.
    run_options dash;
    ASSERT_TRUE(parse({"--", "--list"}, dash).ok);
    EXPECT_EQ(dash.file, "--list");
    EXPECT_EQ(dash.output, output_form{summary_form::table});
}

// The output options together make one output; --csv is the calls' CSV alone and the summary's
// with --by.
TEST(Options, OneOutput) {
    // The same option leads to different forms by its company: --csv alone is the calls' CSV, with
    // --by the summary's and with --health the health CSV. --json together with -l is accepted as
    // the calls' JSON, while --list with --csv is refused in Errors. -lR is two short options in
    // one word.
    const struct {
        std::vector<std::string_view> arguments;
        output_form form;
        bool ascii_bars;
        std::string output_file;
    } cases[] = {
        {{"--by", "day"}, summary_form::table, false, ""},
        {{"--bars"}, summary_form::bars, false, ""},
        {{"--bars", "--ascii", "-b", "node"}, summary_form::bars, true, ""},
        {{"--csv", "--by", "day"}, summary_form::csv, false, ""},
        {{"--csv"}, call_form::csv, false, ""},
        {{"-lR"}, call_form::list, false, ""},
        {{"--json", "-l"}, call_form::json, false, ""},
        {{"--net-log"}, call_form::net_log, false, ""},
        {{"--html", "p.html"}, summary_form::page, false, "p.html"},
        {{"--html=p.html", "--by", "node"}, summary_form::page, false, "p.html"},
        {{"--health"}, health_form::table, false, ""},
        {{"--csv", "--health", "-n", "corv"}, health_form::csv, false, ""},
        {{"--health", "--html", "h.html"}, health_form::page, false, "h.html"},
        {{"--check", "--warn", "3"}, health_form::check, false, ""},
        {{"--prom", "m.prom", "--crit=9"}, health_form::metrics, false, "m.prom"},
        {{"--verify", "--json", "--gap", "5"}, verify_form::json, false, ""},
        {{"--verify"}, verify_form::text, false, ""},
    };
    for (const auto& c : cases) {
        run_options o;
        const parse_result r = parse(c.arguments, o);
        ASSERT_TRUE(r.ok) << r.message;
        // The first argument labels a failure, so each case needs at least one; front() on an
        // empty vector is undefined.
        EXPECT_EQ(o.output, c.form) << c.arguments.front();
        EXPECT_EQ(o.ascii_bars, c.ascii_bars) << c.arguments.front();
        EXPECT_EQ(o.output_file, c.output_file) << c.arguments.front();
    }
}

// --now takes the three ISO 8601 forms of a local date and time, and nothing else.
TEST(Options, Now) {
    const int day = day_number({2026, 12, 20});
    // Accepted times run from 0 to 86399 seconds: 23:59:59 is 23 * 3600 + 59 * 60 + 59 = 86399,
    // and 24:00 is refused. The day must exist, so 2024-02-29 passes and 2026-02-29 does not.
    // Fields have a fixed width, which is why 2026-1-20 and T1:00 are refused.
    const struct {
        std::string_view text;
        std::optional<date_time> now;
    } cases[] = {
        {"2026-12-20T12:00", date_time{day, 12 * 3600}},
        {"2026-12-20T12:00:00", date_time{day, 12 * 3600}},
        {"2026-12-20", date_time{day, 0}},
        {"2026-12-20T23:59:59", date_time{day, 86399}},
        {"2024-02-29T00:01", date_time{day_number({2024, 2, 29}), 60}},
        {"1999-12-31T07:08:09", date_time{day_number({1999, 12, 31}), 7 * 3600 + 8 * 60 + 9}},
        {"2026-02-29", std::nullopt},
        {"2026-12-20T24:00", std::nullopt},
        {"2026-12-20T12:60", std::nullopt},
        {"2026-12-20T12:00:60", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-12-00", std::nullopt},
        {"2026-12-20 12:00", std::nullopt},
        {"2026-12-20T12", std::nullopt},
        {"2026-12-20T12:00:00Z", std::nullopt},
        {"2026-12-20T1:00", std::nullopt},
        {"26-12-20", std::nullopt},
        {"2026-1-20", std::nullopt},
        {"+026-12-20", std::nullopt},
        {"2026/12/20", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        run_options o;
        const parse_result r = parse({"--now", c.text}, o);
        EXPECT_EQ(r.ok, c.now.has_value()) << c.text;
        // Checked for the refused texts too: a bad --now must leave now_given empty, not half
        // filled.
        EXPECT_EQ(o.now_given, c.now) << c.text;
        if (c.now) {
            EXPECT_EQ(o.now, *c.now);
        } else {
            EXPECT_EQ(r.message, "invalid date and time '" + std::string(c.text) +
                                     "' (yyyy-mm-ddThh:mm, yyyy-mm-ddThh:mm:ss or yyyy-mm-dd)");
        }
    }
    // Every output takes it.
    for (const std::vector<std::string_view>& with : std::vector<std::vector<std::string_view>>{
             {"--list"}, {"--csv"}, {"--net-log"}, {"--html", "p.html"}, {"--bars"}}) {
        // The list's element is const, so --now is added to a copy. It goes last, after the value
        // --html takes, so that p.html stays next to its option.
        std::vector<std::string_view> arguments = with;
        arguments.insert(arguments.end(), {"--now=2026-12-20"});
        run_options o;
        EXPECT_TRUE(parse(arguments, o).ok) << with.front();
    }
}

// The relative dates and the health window take the run's one now: the clock read at the start
// of the run, or --now.
TEST(Options, RelativeDatesTakeTheRunsNow) {
    // Counted from the clock of 2026-12-24, -7d is 2026-12-17 and yesterday is 2026-12-23.
    run_options o;
    ASSERT_TRUE(parse({"--health", "--from", "-7d", "--to", "yesterday"}, o).ok);
    EXPECT_EQ(o.now, test_clock);
    EXPECT_EQ(o.select.first_day, test_clock.day - 7);
    EXPECT_EQ(o.select.last_day, test_clock.day - 1);

    run_options given;
    // --now stands after the --from that depends on it, so a relative date can be worked out only
    // once all arguments are read. One week before 2026-01-10 is 2026-01-03; counted from the test
    // clock it would be 2026-12-17.
    ASSERT_TRUE(parse({"--from=-1w", "--now", "2026-01-10T06:00"}, given).ok);
    EXPECT_EQ(given.now, (date_time{day_number({2026, 1, 10}), 6 * 3600}));
    EXPECT_EQ(given.select.first_day, day_number({2026, 1, 3}));
}

// Without --now, now is the clock's local time: a date and a time of day that exist, and close
// to what the C library says.
TEST(Options, NowFromTheClock) {
    const date_time now = clock_now();
    EXPECT_GE(now.seconds, 0);
    EXPECT_LT(now.seconds, 86400);
    const std::time_t clock = std::time(nullptr);
    // Whole days since 1970-01-01 in UTC. The comparison below holds only if day_number counts
    // from that same day.
    const int utc_day = static_cast<int>(clock / 86400);
    EXPECT_LE(std::abs(now.day - utc_day), 1); // time zones are at most a day from UTC
}

TEST(Options, Errors) {
    // Messages are compared whole, so the order in which an ambiguous prefix lists its candidates
    // is fixed here as well. A short option without its value is reported by the long name, -f as
    // '--from'. Dates and limits are echoed as typed, as in '--warn 8 is more than --crit 7.5'.
    // Where several rules are broken at once, the case fixes which one is reported: --check with
    // --sort and --by names --by.
    const struct {
        std::vector<std::string_view> arguments;
        const char* message;
    } cases[] = {
        {{"--colour"}, "unrecognized option '--colour'"},
        {{"--n", "x"},
         "option '--n' is ambiguous; possibilities: '--net-log' '--network' '--node' '--now'"},
        {{"--b", "node"}, "option '--b' is ambiguous; possibilities: '--by' '--bars'"},
        {{"--h"}, "option '--h' is ambiguous; possibilities: '--html' '--health' '--help'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"--from"}, "option '--from' requires an argument"},
        {{"-f"}, "option '--from' requires an argument"},
        {{"--list=yes"}, "option '--list' doesn't allow an argument"},
        {{"--from", "94/13/01"},
         "invalid date '94/13/01' (yyyy-mm-dd, yyyy-mm, yyyy, yy/mm/dd, mm/dd/yy, yy/mm, yy, "
         "today, yesterday, -Nd, -Nw, -Nm or -Ny, N at most 99999)"},
        {{"--to=12/01/26"},
         "ambiguous date '12/01/26': 2012-01-26 as yy/mm/dd, 2026-12-01 as mm/dd/yy; write "
         "2026-12-01 or 2012-01-26 (yyyy-mm-dd), or a day before today such as -30d"},
        {{"--direction", "toward"}, "invalid direction 'toward' (to or from)"},
        {{"--by", "weeks"},
         "invalid group 'weeks' (year, month, week, day, hour, weekday, network or node)"},
        {{"--node", "4x"}, "invalid node number '4x' (0 to 99999)"},
        {{"--direction", "in"}, "invalid direction 'in' (to or from)"},
        {{"--list", "--csv"},
         "--list, --csv and --net-log each choose the output: give one of them"},
        {{"--net-log", "-c"},
         "--list, --csv and --net-log each choose the output: give one of them"},
        {{"--by", "day", "--list"}, "--by does not go with --list"},
        {{"--net-log", "-b", "day"}, "--by does not go with --net-log"},
        {{"--net-log", "-R"},
         "--rounded does not go with --net-log (vantor -R rounds the minutes)"},
        {{"--from", "94/03/15", "--to", "94/03/14"}, "--from 94/03/15 is later than --to 94/03/14"},
        {{"-", "a.vtb", "-"}, "standard input ('-') can be read only once"},
        {{"--vtb", "all.vtb", "-", "-"}, "standard input ('-') can be read only once"},
        {{"--health", "--check"},
         "--health, --check and --prometheus each choose the output: give one of them"},
        {{"--check", "--prometheus", "m.prom"},
         "--health, --check and --prometheus each choose the output: give one of them"},
        {{"--check", "--csv"}, "--check does not go with --csv"},
        {{"--prometheus=m.prom", "--list"}, "--prometheus does not go with --list"},
        {{"--health", "--by", "node"}, "--health does not go with --by"},
        {{"--health", "--bars"}, "--health does not go with --bars"},
        {{"--health", "-R"}, "--health does not go with --rounded"},
        {{"--warn", "3"}, "--warn goes with --health, --check or --prometheus"},
        {{"--by", "node", "--crit", "3"}, "--crit goes with --health, --check or --prometheus"},
        {{"--check", "--warn", "8", "--crit", "7.5"}, "--warn 8 is more than --crit 7.5"},
        {{"--prometheus="}, "option '--prometheus' requires a file name"},
        // What an output's rows do not take is refused by its lead, the rules of the options it
        // takes kept.
        {{"--health", "--top", "3"}, "--health does not go with --top"},
        {{"--check", "--sort", "calls", "--by", "node"}, "--check does not go with --by"},
        {{"--list", "--top", "3"}, "--top does not go with --list"},
        {{"--csv", "--top", "3"}, "--top goes with --by network or --by node"},
        {{"--json", "--sort", "name"}, "--sort goes with --by network or --by node"},
        {{"--json", "--list", "--by", "node"}, "--by does not go with --list"},
        {{"--health", "--ascii"}, "--ascii goes with --bars"},
        {{"--health", "--gap", "2"}, "--gap goes with --verify"},
        {{"--verify", "--forget", "2"}, "--forget goes with --health, --check or --prometheus"},
        {{"--verify", "--network", ""},
         "--verify checks the whole archive: it does not go with --network"},
        {{"--bars", "--html", "p.html"},
         "--bars does not go with --html (the page has charts of its own)"},
        {{"--health", "--html", "h.html", "--json"}, "--json does not go with --html"},
        {{"--bars", "--json"}, "--json does not go with --bars"},
    };
    for (const auto& c : cases) {
        run_options o;
        const parse_result r = parse(c.arguments, o);
        // EXPECT rather than ASSERT, so one changed message does not hide the others. The expected
        // message is the label, as it tells the cases apart.
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
}

// Either limit may have a fraction and either way of giving the value works. The warning limit is
// the lower one here, as a --warn above --crit is refused.
TEST(Options, LimitsOfLinkHealth) {
    run_options o;
    ASSERT_TRUE(parse({"--health", "--warn", "1.5", "--crit=10"}, o).ok);
    EXPECT_EQ(o.limits.warning, 1.5);
    EXPECT_EQ(o.limits.critical, 10);
    run_options check;
    ASSERT_TRUE(parse({"--check"}, check).ok);
    // Without --warn and --crit the parse leaves both limits unset and fills in no default, even
    // for --check.
    EXPECT_FALSE(check.limits.warning || check.limits.critical);
}

TEST(Options, DaysOfTheLimits) {
    // The accepted range is above 0 and up to 36500 days. A decimal point needs a digit on both
    // sides, so '1.' and '.5' fail, and signs, exponents, units, spaces and decimal commas are
    // refused. Leading zeros are allowed: 007 is 7.
    const struct {
        std::string_view text;
        std::optional<double> days;
    } cases[] = {
        {"3", 3},
        {"1.5", 1.5},
        {"0.25", 0.25},
        {"0.3", 0.3}, // the nearest double to the decimal, as the compiler reads it
        {"2.675", 2.675},
        {"0.000001", 0.000001},
        {"36500", 36500},
        {"007", 7},
        {"0", std::nullopt},
        {"0.0", std::nullopt},
        {"36501", std::nullopt},
        {"", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"-1", std::nullopt},
        {"1e3", std::nullopt},
        {"2d", std::nullopt},
        {" 2", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        // The doubles are compared exactly, so a conversion that adds up digits with rounding on
        // the way could miss 2.675 by its last bit and fail. The quotes in the label make a
        // leading space or an empty text visible.
        EXPECT_EQ(parse_days_argument(c.text), c.days) << '"' << c.text << '"';
    }
}

// A check says its failure in its status line whatever else is wrong with the arguments: every
// argument is read, after a bad one too.
TEST(Options, ACheckIsAskedForByAnyNameOfCheck) {
    // A prefix counts when it can only mean --check: --che does, but --c also begins --csv and
    // --crit. --checks is longer than the name and is no option at all. Behind '--' the word is a
    // file name, and -c is the short form of --csv.
    const struct {
        std::vector<std::string_view> arguments;
        bool check;
    } cases[] = {
        {{"--check"}, true},
        {{"--warn", "x", "--che"}, true},
        {{"--check=yes"}, true},
        {{"--health"}, false},
        {{"--c"}, false},
        {{"--", "--check"}, false},
        {{"-c"}, false},
        {{"--checks"}, false},
        {{"--check", "--csv"}, true},
        {{"-x", "--check"}, true},
        {{"--from", "94/13", "--check"}, true},
    };
    for (const auto& c : cases) {
        run_options o;
        // The result is dropped on purpose: several of these command lines are refused, and what
        // matters is that requested.given is filled all the same.
        parse(c.arguments, o);
        EXPECT_EQ(says_failure_in_output(o.requested.given), c.check)
            << testing::PrintToString(c.arguments);
    }
}

TEST(Options, HelpListsEveryOption) {
    const std::string help = help_text();
    // The names come from the option table itself, so an option added there without a word in the
    // help fails here.
    for (const option_spec& entry : option_table()) {
        EXPECT_NE(help.find("--" + std::string(entry.name)), std::string::npos) << entry.name;
    }
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        // The length is in bytes and leaves out the line feed: a line of 80 bytes passes and one
        // of 81 fails.
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
        start = end + 1;
    }
    run_options o;
    ASSERT_TRUE(parse({"--list", "--csv", "--help"}, o).ok); // help comes before any check
    EXPECT_TRUE(o.help);
}

// Every combination of the options that choose outputs, with and without --by, is refused with
// a message of its own or chooses the one output whose row it names, and every output has one
// row, which any lead that chooses it alone gives its --help.
TEST(OutputTable, EveryCombinationIsRefusedOrChoosesItsRow) {
    // Collects each option that helps choose an output once, in the order the rows first name it.
    // The position matters later, where bit i of a mask stands for choosing[i].
    std::vector<row_option> choosing;
    std::vector<output_group> groups;
    for (const output_row& row : output_rows()) {
        // Addresses are compared, not contents: the lookup must return the very row of the table.
        // If two rows had the same form, the lookup could match only one of them, and the other
        // would fail.
        EXPECT_EQ(&output_row_of(row.form), &row);
        // The two sides are equal in just the two wrong cases, options without a lead and a lead
        // without options. A right row has both or neither.
        if (row.chosen_by.empty() == row.lead.has_value()) {
            ADD_FAILURE() << "a row without a lead is chosen by options, or one with a lead not";
        }
        // Only a change of group is looked at. Rows of groups A, A, B pass; with a further A the
        // group is found among those already left, and the check fails.
        if (groups.empty() || groups.back() != row.group) {
            EXPECT_EQ(std::find(groups.begin(), groups.end(), row.group), groups.end())
                << "the rows of a group stand together";
            groups.push_back(row.group);
        }
        // Walks the set by taking its first option and removing it, on a copy so that the row
        // stays whole. The removal is what ends the loop, as first() gives nothing once the set is
        // empty.
        option_set left = row.chosen_by;
        while (const std::optional<row_option> o = left.first()) {
            if (std::find(choosing.begin(), choosing.end(), *o) == choosing.end()) {
                choosing.push_back(*o);
            }
            left = left - option_set{*o};
        }
    }
    for (const row_option lead : choosing) {
        EXPECT_FALSE(output_help(lead).empty()) << option_name(lead);
    }
    // True for an option that some row takes its output file from. Such an option needs a value
    // behind it, or the command line would be wrong for a reason this test is not about.
    const auto file_named_by = [](row_option o) {
        for (const output_row& row : output_rows()) {
            if (row.file_option == o) {
                return true;
            }
        }
        return false;
    };
    // Goes through all subsets of the choosing options, each without and with --by. Mask 5, for
    // example, is choosing[0] and choosing[2], and mask 0 gives none, which must lead to a row
    // chosen by no option. The work doubles with each option added, and their number must stay
    // below the bits of an unsigned long.
    for (unsigned long mask = 0; mask < (1ul << choosing.size()); ++mask) {
        for (const bool by : {false, true}) {
            std::vector<std::string_view> arguments;
            option_set given;
            for (std::size_t i = 0; i < choosing.size(); ++i) {
                if ((mask & (1ul << i)) != 0) {
                    given.add(choosing[i]);
                    // The vector keeps only views, so the text option_name gives must outlive this
                    // statement.
                    arguments.push_back(option_name(choosing[i]));
                    if (file_named_by(choosing[i])) {
                        arguments.push_back("out.file");
                    }
                }
            }
            // --by is not added to `given`: it can decide between two rows with the same options,
            // as it does for --csv, but is not compared with chosen_by.
            if (by) {
                arguments.insert(arguments.end(), {"--by", "node"});
            }
            run_options o;
            const parse_result r = parse(arguments, o);
            const std::string shown = testing::PrintToString(arguments);
            if (!r.ok) {
                // This general text would tell the user nothing about which options clash, so a
                // combination that gets it still needs a rule with its own message.
                EXPECT_NE(r.message, "the output options do not go together") << shown;
                continue;
            }
            const output_row& row = output_row_of(o.output);
            // Equality, not inclusion: a row chosen by fewer options than were given would mean
            // that one was silently ignored.
            EXPECT_EQ(row.chosen_by, given) << shown;
            // A file name is set exactly when the chosen row writes to one, so out.file is neither
            // lost nor left over for an output that has no file.
            EXPECT_EQ(o.output_file.empty(), !row.file_option.has_value()) << shown;
        }
    }
}

// Every option the rows name is an option of the command line by that name.
TEST(OutputTable, RowOptionsAreOptions) {
    for (const option_spec& entry : option_table()) {
        if (entry.row) {
            // The table holds the name without dashes and option_name gives it with them; the test
            // above relies on this when it uses option_name as an argument.
            EXPECT_EQ(option_name(*entry.row), "--" + std::string(entry.name));
        }
    }
}

TEST(Options, ThreadsSetting) {
    // One or two digits with a value from 1 to 64. The length counts as well as the value: 08 is
    // 8, but 004 is refused although it would be 4. Signs, spaces and trailing letters are refused
    // too.
    const struct {
        const char* text;
        std::optional<unsigned> threads;
    } cases[] = {
        {"1", 1},
        {"08", 8},
        {"64", 64},
        {"0", std::nullopt},
        {"00", std::nullopt},
        {"65", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"08a", std::nullopt},
        {" 8", std::nullopt},
        {"-1", std::nullopt},
        {"+4", std::nullopt},
        {"004", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_threads_setting(c.text), c.threads) << '"' << c.text << '"';
    }
}

// True when `text` is UTF-8 that holds no character acting on the terminal: no control but the
// line feed, no DEL, no C1 control, no bidirectional control.
bool clean(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        // A length of 0 means that no valid sequence starts here. It has to end the walk, as
        // adding it to `at` would never move on.
        const std::size_t length = utf8_sequence(text, at, c);
        // Tab and carriage return count as acting too, since the line feed is the one control let
        // through. The second range takes DEL, 0x7F, together with the C1 controls up to 0x9F.
        const bool acts = (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F) ||
                          (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (length == 0 || acts) {
            return false;
        }
        at += length;
    }
    return true;
}

// Every argument a message echoes passes the rule for outside text: each option given a control
// sequence and a byte that is no UTF-8, an unknown option, a bad short option, two FILEs and an
// archive that cannot be opened, with and without --check, whose status line on standard output
// says the message too.
TEST(Messages, EchoNoRawByte) {
    test_support::scratch_dir dir;
    // The directory "missing" is not created, so no archive in it can be opened. A run whose
    // arguments are all accepted, such as one with --network, therefore still fails and has to
    // print a message.
    const std::string missing = (dir / "missing").string() + "/archive";
    std::vector<std::vector<std::string>> runs;
    // The first text holds terminal escape sequences. The second is not UTF-8: 0xFF never occurs
    // in it, and 0xC3 lacks the byte that must follow. The third is U+202E, a right-to-left
    // override, before a 1. Its literal is split because a hex escape takes all the hex digits
    // after it, so the 1 would become part of \xae.
    for (const std::string bad : {"\x1b]0;owned\x07\x1b[31m", "\xff\xc3",
                                  "\xe2\x80\xae"
                                  "1"}) {
        // An option that takes no value refuses the '=x' and one that takes a value gets a bad or
        // odd one, so both kinds of message are covered for the whole table.
        for (const option_spec& entry : option_table()) {
            runs.push_back({"--" + std::string(entry.name) + "=x" + bad, missing + ".vtb"});
        }
        runs.push_back({"--col" + bad + "our"});
        runs.push_back({"-l" + bad});
        runs.push_back({"a" + bad, "b" + bad});
        if (is_utf8(bad)) { // a name that Windows can hold
            runs.push_back({"--health", missing + bad + ".vtb"});
        }
        runs.push_back({"--html", "p" + bad + ".html", missing + ".vtb"});
    }
    // Taken by value because --check is put in front below. The plain run comes first, so the
    // insertion happens once and does not affect it.
    for (std::vector<std::string> arguments : runs) {
        // Read before the insertion, which would make it true for all. The table's own
        // --check=x... run asks for a check already, so its status line is expected in the first
        // pass too.
        const bool asks_check = arguments.front().starts_with("--check");
        for (const bool check : {false, true}) {
            if (check) {
                arguments.insert(arguments.begin(), "--check");
            }
            // The views point into `arguments`, so they are made after the insertion, which may
            // move the strings.
            const std::vector<std::string_view> views(arguments.begin(), arguments.end());
            const test_support::file_ptr out(std::tmpfile());
            const test_support::file_ptr err(std::tmpfile());
            ASSERT_TRUE(out && err);
            const int status = run(views, out.get(), err.get());
            const std::string out_text = test_support::stream_text(out.get());
            const std::string err_text = test_support::stream_text(err.get());
            const std::string shown = testing::PrintToString(arguments);
            EXPECT_NE(status, 0) << shown;
            EXPECT_FALSE(err_text.empty()) << shown;
            EXPECT_TRUE(clean(err_text)) << shown << ": " << testing::PrintToString(err_text);
            EXPECT_TRUE(clean(out_text)) << shown << ": " << testing::PrintToString(out_text);
            // Compared as two truths, so it fails both ways: a check without its status line, and
            // a status line in a run that asked for no check.
            EXPECT_EQ(out_text.starts_with("NETHIST UNKNOWN - "), check || asks_check) << shown;
        }
    }
}

} // namespace
} // namespace nethist
