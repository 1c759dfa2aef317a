#!/usr/bin/env bash
# Builds an optimised tree and runs every benchmark of the programs.
#   bench/run.sh            daily logs of 1 MiB, 64 MiB and 1 GiB, archives of 16 MiB and 1 GiB
#                           (needs about 7 GiB in $TMPDIR)
#   bench/run.sh --quick    daily logs of 1 MiB and 16 MiB, an archive of 16 MiB, fewer repetitions
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=1M,64M,1G
archive_sizes=16M,1G
flush_size=256M
vtb_size=1G
repeat=5
if [ "${1:-}" = --quick ]; then
  sizes=1M,16M
  archive_sizes=16M
  flush_size=16M
  vtb_size=16M
  repeat=3
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF >/dev/null
cmake --build build-bench --parallel >/dev/null
echo "machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -sr)"
echo "== vantor"
python3 bench/vantor_bench.py --vantor build-bench/analyser/vantor \
  --netcollect build-bench/collector/netcollect
echo "== netcollect"
python3 bench/netcollect_bench.py --netcollect build-bench/collector/netcollect \
  --sizes "$sizes" --repeat "$repeat"
echo "== netcollect's flush to disk"
python3 bench/netcollect_flush_bench.py --netcollect build-bench/collector/netcollect \
  --size "$flush_size" --repeat "$repeat"
echo "== nethist"
python3 bench/nethist_bench.py --nethist build-bench/history/nethist --sizes "$archive_sizes" \
  --repeat "$repeat"
echo "== nethist --vtb beside the shell's sort"
python3 bench/nethist_vtb_bench.py --nethist build-bench/history/nethist --size "$vtb_size" \
  --repeat "$repeat"
echo "== nethist's link health"
python3 bench/nethist_health_bench.py --nethist build-bench/history/nethist \
  --sizes "$archive_sizes" --repeat "$repeat"
echo "== microbenchmarks"
build-bench/bench/vantor_microbench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
build-bench/bench/netcollect_microbench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
