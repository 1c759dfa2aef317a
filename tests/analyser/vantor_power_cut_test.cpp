// vantor and a power cut: the changes of an analysis run are recorded, and in every state a power
// cut during them can leave (power_cut.h) report.net is the report that stood or the new one,
// never part of either.
#include "e2e.h"
#include "log_lines.h"
#include "power_cut.h"
#include "run_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The changes of `vantor -A` in `dir`, run in this process, and the report it wrote.
std::vector<power_cut::change> record_analysis(const fs::path& dir, std::string& report) {
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    vantor::run_state state;
    state.console = std::tmpfile();
    state.errors = std::tmpfile();
    int status = -1;
    const std::vector<std::string_view> args = {"-A"};
    const std::vector<power_cut::change> changes =
        power_cut::record(".", [&] { status = vantor::run_vantor(args, state); });
    std::fclose(state.console);
    std::fclose(state.errors);
    fs::current_path(was);
    EXPECT_EQ(status, 0);
    report = e2e::read_file(dir / "report.net");
    return changes;
}

std::optional<std::string> report_of(const power_cut::file_map& files) {
    const auto it = files.find("report.net");
    return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Every state's report.net is `old` or `fresh`; the number of states.
std::size_t expect_old_or_new(const power_cut::file_map& before,
                              const std::vector<power_cut::change>& changes,
                              const std::string& fresh) {
    const std::optional<std::string> old = report_of(before);
    return power_cut::for_each_state(before, changes, [&](const power_cut::state& state) {
        const std::optional<std::string> report = report_of(state.files);
        EXPECT_TRUE(report == old || report == fresh)
            << state.how << ": report.net of " << (report ? report->size() : 0) << " bytes";
    });
}

std::string log_of_nodes(int nodes) {
    std::string log;
    for (int node = 1; node <= nodes; ++node) {
        log += vantor::testing::call_line("03/14/94", "10:00:00", node % 2 == 0 ? "To" : "Fm", node,
                                          10 * node, node, 2400, 1.5, "Meshlink") +
               "\r\n";
    }
    return log;
}

TEST(vantor_power_cut, report_is_the_old_one_or_the_new_one_in_every_state) {
    const std::optional<std::string> olds[] = {std::nullopt, "the report before\r\n"};
    std::size_t states = 0;
    for (const int nodes : {3, 200}) {
        for (const std::optional<std::string>& old : olds) {
            power_cut::file_map given = {{"net.log", log_of_nodes(nodes)}};
            if (old) {
                given["report.net"] = *old;
            }
            e2e::scratch_dir dir;
            dir.write_all(given);
            std::string fresh;
            const std::vector<power_cut::change> changes = record_analysis(dir.path(), fresh);
            ASSERT_NE(fresh, old.value_or(""));
            states += expect_old_or_new(given, changes, fresh);
        }
    }
    RecordProperty("states", static_cast<int>(states));
    EXPECT_GT(states, 50u);
}

// The check itself: a report written in place, with no flush before the power cut, shows in
// states with part of a report.
TEST(vantor_power_cut, report_written_in_place_would_be_seen_cut) {
    const power_cut::file_map given = {{"report.net", std::string(3000, 'o')}};
    const std::string fresh(2000, 'n');
    using kind = power_cut::change::kind;
    const std::vector<power_cut::change> in_place = {
        {kind::resize, "report.net", {}, 0, {}},
        {kind::write, "report.net", {}, 0, fresh},
    };
    std::size_t cut = 0;
    power_cut::for_each_state(given, in_place, [&](const power_cut::state& state) {
        const std::optional<std::string> report = report_of(state.files);
        cut += report != given.at("report.net") && report != fresh ? 1 : 0;
    });
    EXPECT_GE(cut, 4u); // empty, torn at 512, 1024 and 1536, all NUL bytes
}

} // namespace
