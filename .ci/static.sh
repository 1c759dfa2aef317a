#!/usr/bin/env bash
# The formatting (clang-format with the committed .clang-format) of every C++ source and header,
# then clang-tidy (with the committed .clang-tidy) and cppcheck over the three programs and the
# code they share; any finding fails.
#   .ci/static.sh BUILD_DIR      (a configured build directory with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
echo "== clang-format: every C++ file as .clang-format writes it"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "== clang-tidy"
# The Windows form of the platform layer is not in a Linux build's compile commands.
sources=$(git ls-files 'analyser/*.cpp' 'collector/*.cpp' 'common/*.cpp' 'history/*.cpp' |
  grep -v '_windows\.cpp$')
clang-tidy -p "$build" --quiet $sources
echo "== cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ --error-exitcode=1 \
  --inline-suppr --quiet -I analyser -I collector -I common -I history analyser collector common history
