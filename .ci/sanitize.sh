#!/usr/bin/env bash
# Sanitizer build: the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (VANTOREL_SANITIZE) in its own build directory, then every test run, the replayed fuzz corpora
# included. Any sanitizer report stops the process it hits and fails its test.
#
#   SANITIZE_BUILD_DIR   build directory (build-asan)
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
echo "== ctest"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 4)"
