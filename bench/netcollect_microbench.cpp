// The per-line work of netcollect: reading pieces, building the call key, comparing it and
// building the cumulative record.
#include "cumulative_record.h"
#include "daily_log_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace netcollect;

// 77 characters with the newline; the benchmarks below share it, so their times refer to the same
// input.
const std::string line =
    "=03/15/94 12:07:30 To 00417      304K      177K  2400 cps  5.8 min  Tidewire\n";

void build_key(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_call_key(line));
    }
}
BENCHMARK(build_key);

void compare_key(benchmark::State& state) {
    // The filter holds the very key it is asked about, so no differing character can end the
    // comparison early.
    const call_filter filter(build_call_key(line));
    const call_key key = build_call_key(line);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.is_newer(key));
    }
}
BENCHMARK(compare_key);

void build_record(benchmark::State& state) {
    cumulative_record record;
    for (auto _ : state) {
        build_cumulative_record(line, record);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(build_record);

void build_record_of_short_line(benchmark::State& state) {
    // The first 40 characters end three spaces after "304K", so the second size, the later fields
    // and the newline are absent.
    const std::string_view piece = std::string_view(line).substr(0, 40);
    cumulative_record record;
    for (auto _ : state) {
        build_cumulative_record(piece, record);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(build_record_of_short_line);

// Pieces of an 8 MiB CR LF log per second, from a temporary file in the page cache.
void read_pieces(benchmark::State& state) {
    // The newline gives way to CR LF, which makes 78 bytes a line.
    const std::string crlf_line = line.substr(0, line.size() - 1) + "\r\n";
    std::FILE* file = std::tmpfile();
    std::size_t size = 0;
    // Only whole lines are written, so the size ends just past 8 MiB: 107547 lines, 8388666 bytes.
    while (size < (8u << 20)) {
        std::fwrite(crlf_line.data(), 1, crlf_line.size(), file);
        size += crlf_line.size();
    }
    for (auto _ : state) {
        // Moves from writing to reading on the first pass, and clears the end-of-file state left
        // by each later one.
        std::rewind(file);
        daily_log_reader reader(file);
        std::size_t pieces = 0;
        while (reader.next()) {
            ++pieces;
        }
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    std::fclose(file);
}
BENCHMARK(read_pieces);

} // namespace
