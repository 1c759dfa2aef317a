#!/usr/bin/env bash
# Sanitizer build: the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (VANTOREL_SANITIZE) in its own build directory, then every test run, the replayed fuzz corpora
# included; then the same with ThreadSanitizer (VANTOREL_TSAN, clang), for the threads that read
# the archive. Any sanitizer report stops the process it hits and fails its test.
#
#   SANITIZE_BUILD_DIR   build directory (build-asan)
#   TSAN_BUILD_DIR       build directory of the ThreadSanitizer build (build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${SANITIZE_BUILD_DIR:-build-asan}

generator=()
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
echo "== configure $build (VANTOREL_SANITIZE=ON)"
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON \
  -DVANTOREL_TESTS=ON
cmake --build "$build" --parallel

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The pages' layout in a browser is the browser's work, not the programs': it runs in the plain
# trees only.
browser_only='^nethist_page_layout$'
echo "== ctest"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 4)" \
  -E "$browser_only"

tsan_build=${TSAN_BUILD_DIR:-build-tsan}
echo "== configure $tsan_build (clang, VANTOREL_TSAN=ON)"
cmake -S . -B "$tsan_build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_TSAN=ON -DVANTOREL_TESTS=ON
cmake --build "$tsan_build" --parallel
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
echo "== ctest (ThreadSanitizer)"
ctest --test-dir "$tsan_build" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 4)" \
  -E "$browser_only"
