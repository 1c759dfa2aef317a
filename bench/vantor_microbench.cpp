// The hot loops of vantor: building a sorted record, sorting a full log into sortnet.log, and
// reading sortnet.log back into the totals and the report.
#include "accumulation.h"
#include "normaliser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace vantor;

std::string call_line(int i) {
    char line[96];
    std::snprintf(
        line, sizeof line, "11/%02d/94 10:%02d:%02d %s %5d  %6dK  %6dK  %4d     %4.1f      %s\n",
        1 + i % 28, i % 60, (i * 7) % 60, i % 3 == 0 ? "Fm" : "To", 1 + i % 37, i * 13 % 9999,
        i * 7 % 9999, 240 * (i % 10), (i % 140) / 10.0, i % 2 == 0 ? "StarNet" : "BlueHarbourNet");
    return line;
}

std::vector<std::string> full_log() {
    std::vector<std::string> lines;
    for (int i = 0; i < static_cast<int>(net_log::analysed_lines); ++i) {
        lines.push_back(call_line(i));
    }
    return lines;
}

void build_sorted_record(benchmark::State& state) {
    const std::string line = call_line(5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sorted_record(line));
    }
}
BENCHMARK(build_sorted_record);

void sort_full_log(benchmark::State& state) {
    const std::vector<std::string> lines = full_log();
    for (auto _ : state) {
        int day_count = 1;
        benchmark::DoNotOptimize(make_sortnet_log(lines, day_count));
    }
}
BENCHMARK(sort_full_log);

// accumulate_calls over the sortnet.log of a full log: every record added to its node's totals
// and the grand totals, and every line of the report written.
void accumulate_full_log(benchmark::State& state) {
    int day_count = 1;
    const std::string sortnet = make_sortnet_log(full_log(), day_count);
    std::FILE* in = std::tmpfile();
    std::FILE* report = std::tmpfile();
    std::FILE* console = std::tmpfile();
    std::fwrite(sortnet.data(), 1, sortnet.size(), in);
    for (auto _ : state) {
        std::rewind(in);
        std::rewind(report);
        run_state run;
        run.report_file = report;
        run.console = console;
        run.day_count = day_count;
        accumulate_calls(run, in);
    }
    std::fclose(in);
    std::fclose(report);
    std::fclose(console);
}
BENCHMARK(accumulate_full_log);

} // namespace
