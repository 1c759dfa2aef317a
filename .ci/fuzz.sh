#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer harnesses with clang in their own build directory, runs each
# harness over its saved corpus, then fuzzes it for a bounded time. The fuzzing works on a scratch
# copy of the corpus, so the repository stays clean; inputs that crash a harness are kept in
# <build>/fuzz-artifacts/<harness>/. Exits non-zero when any harness crashed.
#
#   FUZZ_BUILD_DIR   build directory (build-fuzz)
#   FUZZ_SECONDS     fuzzing time per harness (60)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
harnesses=(normaliser accumulation settings collector history verify vtb)
limits=(-timeout=10 -rss_limit_mb=2048)

generator=()
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
echo "== configure $build (clang, VANTOREL_FUZZ=ON)"
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_FUZZ=ON -DVANTOREL_TESTS=OFF
cmake --build "$build" --parallel --target "${harnesses[@]/#/fuzz_}"

# The scratch corpus and the collector's private directories (under TMPDIR) go on a memory file
# system where there is one, and are removed at the end.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/vantorel-fuzz.XXXXXX)
else
  scratch=$(mktemp -d)
fi
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"
export TMPDIR="$scratch/tmp"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
for harness in "${harnesses[@]}"; do
  fuzzer="$build/fuzz/fuzz_$harness"
  artifacts="$build/fuzz-artifacts/$harness/"
  mkdir -p "$artifacts" "$scratch/$harness"
  cp -R "fuzz/corpus/$harness/." "$scratch/$harness/"
  dict=()
  if [ -f "fuzz/$harness.dict" ]; then
    dict=(-dict="fuzz/$harness.dict")
  fi

  echo "== $harness: the saved corpus"
  if ! "$fuzzer" "${limits[@]}" -artifact_prefix="$artifacts" "fuzz/corpus/$harness"/*; then
    failed+=("$harness (corpus)")
    continue
  fi
  echo "== $harness: fuzzing for $seconds seconds"
  if ! "$fuzzer" "${limits[@]}" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$scratch/$harness"; then
    failed+=("$harness")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "== crashed: ${failed[*]}; reproducers in $build/fuzz-artifacts/" >&2
  exit 1
fi
echo "== no crashes"
