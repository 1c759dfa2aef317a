#include "options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archive/calendar.h"

namespace nethist {
namespace {

parse_result parse(const std::vector<std::string_view>& arguments, run_options& options) {
    return parse_arguments(arguments, options);
}

TEST(Options, LongShortAttachedAndAbbreviated) {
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
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(o.by, grouping::node);
        EXPECT_EQ(o.select.first_day, day_number({1994, 3, 1}));
        EXPECT_EQ(o.select.network_prefix, "Tide");
        EXPECT_EQ(o.select.node_number, 961);
        EXPECT_EQ(o.select.direction, direction_choice::to);
        EXPECT_TRUE(o.rounded);
        EXPECT_EQ(o.file, "archive.vtb");
        EXPECT_EQ(o.output(), output_kind::summary);
    }
}

TEST(Options, OutputsAndDefaults) {
    run_options o;
    ASSERT_TRUE(parse({}, o).ok);
    EXPECT_EQ(o.file, "netlog.vtb");
    EXPECT_EQ(o.output(), output_kind::summary);
    EXPECT_EQ(o.grouping_or_month(), grouping::month);

    run_options list;
    ASSERT_TRUE(parse({"-lR"}, list).ok);
    EXPECT_EQ(list.output(), output_kind::list);
    EXPECT_TRUE(list.rounded);

    run_options csv;
    ASSERT_TRUE(parse({"--csv", "--by", "day"}, csv).ok);
    EXPECT_EQ(csv.output(), output_kind::csv);
    EXPECT_EQ(csv.by, grouping::day);

    run_options net_log;
    ASSERT_TRUE(parse({"--net-log", "--to", "94/03/15"}, net_log).ok);
    EXPECT_EQ(net_log.output(), output_kind::net_log);
    EXPECT_EQ(net_log.select.last_day, day_number({1994, 3, 15}));

    run_options to_month;
    ASSERT_TRUE(parse({"--to", "00/02"}, to_month).ok);
    EXPECT_EQ(to_month.select.last_day, day_number({2000, 2, 29}));

    run_options dash;
    ASSERT_TRUE(parse({"--", "--list"}, dash).ok);
    EXPECT_EQ(dash.file, "--list");
    EXPECT_EQ(dash.output(), output_kind::summary);
}

TEST(Options, Errors) {
    const struct {
        std::vector<std::string_view> arguments;
        const char* message;
    } cases[] = {
        {{"--colour"}, "unrecognized option '--colour'"},
        {{"--n", "x"}, "ambiguous option '--n'"},
        {{"--b", "node"}, "ambiguous option '--b'"},
        {{"--h"}, "ambiguous option '--h'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"--from"}, "option '--from' requires an argument"},
        {{"-f"}, "option '--from' requires an argument"},
        {{"--list=yes"}, "option '--list' doesn't allow an argument"},
        {{"--from", "94/13/01"},
         "invalid date '94/13/01' (yy/mm/dd, yy/mm, yy, yyyy-mm-dd, yyyy-mm or yyyy)"},
        {{"--to=03/14/94"},
         "invalid date '03/14/94' (yy/mm/dd, yy/mm, yy, yyyy-mm-dd, yyyy-mm or yyyy)"},
        {{"--by", "week"},
         "invalid group 'week' (year, month, day, hour, weekday, network or node)"},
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
        {{"a.vtb", "b.vtb"}, "only one FILE can be given ('a.vtb', 'b.vtb')"},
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
        {{"--now", "2026-12-20 12:00"},
         "invalid date and time '2026-12-20 12:00' (yyyy-mm-ddThh:mm, yyyy-mm-ddThh:mm:ss or "
         "yyyy-mm-dd)"},
    };
    for (const auto& c : cases) {
        run_options o;
        const parse_result r = parse(c.arguments, o);
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(Options, HealthOutputsLimitsAndNow) {
    run_options o;
    ASSERT_TRUE(parse({"--health", "--csv", "--warn", "1.5", "--crit=10", "--now",
                       "2026-12-20T12:00", "--network", "corv", "--from", "2026-12"},
                      o)
                    .ok);
    EXPECT_EQ(o.output(), output_kind::health);
    EXPECT_TRUE(o.csv);
    EXPECT_EQ(o.limits.warning, 1.5);
    EXPECT_EQ(o.limits.critical, 10);
    run_options check;
    ASSERT_TRUE(parse({"--check"}, check).ok);
    EXPECT_EQ(check.output(), output_kind::check);
    EXPECT_FALSE(check.limits.warning || check.limits.critical || check.now);
    run_options metrics;
    ASSERT_TRUE(parse({"--prom", "m.prom"}, metrics).ok);
    EXPECT_EQ(metrics.output(), output_kind::metrics);
    EXPECT_EQ(metrics.prometheus_file, "m.prom");
}

TEST(Options, DaysOfTheLimits) {
    const struct {
        std::string_view text;
        std::optional<double> days;
    } cases[] = {
        {"3", 3},
        {"1.5", 1.5},
        {"0.25", 0.25},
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
        EXPECT_EQ(parse_days_argument(c.text), c.days) << '"' << c.text << '"';
    }
}

TEST(Options, NowForms) {
    const struct {
        std::string_view text;
        std::optional<int> seconds; // of 2026-12-20 or the day given
    } cases[] = {
        {"2026-12-20T12:00", 43200},
        {"2026-12-20T12:00:00", 43200},
        {"2026-12-20", 0},
        {"2026-12-20T23:59:59", 86399},
        {"2026-12-20T00:00", 0},
        {"2026-12-20T24:00", std::nullopt},
        {"2026-12-20T12:60", std::nullopt},
        {"2026-12-20T12:00:60", std::nullopt},
        {"2026-12-20 12:00", std::nullopt},
        {"2026-12-20T12", std::nullopt},
        {"2026-12-20T12:00Z", std::nullopt},
        {"26-12-20", std::nullopt},
        {"2026-02-29", std::nullopt},
        {"2026-12-20T1:00", std::nullopt},
    };
    for (const auto& c : cases) {
        run_options o;
        const std::string argument = "--now=" + std::string(c.text);
        const parse_result r = parse({argument, "--health"}, o);
        EXPECT_EQ(r.ok, c.seconds.has_value()) << c.text;
        if (c.seconds && o.now) {
            EXPECT_EQ(o.now->day, day_number({2026, 12, 20}));
            EXPECT_EQ(o.now->seconds, *c.seconds) << c.text;
        }
    }
    run_options leap;
    ASSERT_TRUE(parse({"--now", "2028-02-29T06:30"}, leap).ok);
    EXPECT_EQ(leap.now->day, day_number({2028, 2, 29}));
}

TEST(Options, AChecksIsAskedForByAnyNameOfCheck) {
    const struct {
        std::vector<std::string_view> arguments;
        bool check;
    } cases[] = {
        {{"--check"}, true},     {{"--warn", "x", "--che"}, true},
        {{"--check=yes"}, true}, {{"--health"}, false},
        {{"--c"}, false},        {{"--", "--check"}, false},
        {{"-c"}, false},         {{"--checks"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asks_for_check(c.arguments), c.check) << testing::PrintToString(c.arguments);
    }
}

TEST(Options, HelpListsEveryOption) {
    const std::string help = help_text();
    for (const option_spec& entry : option_table()) {
        EXPECT_NE(help.find("--" + std::string(entry.name)), std::string::npos) << entry.name;
    }
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
        start = end + 1;
    }
    run_options o;
    ASSERT_TRUE(parse({"--list", "--csv", "--help"}, o).ok); // help comes before any check
    EXPECT_TRUE(o.help);
}

TEST(Options, ThreadsSetting) {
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

} // namespace
} // namespace nethist
