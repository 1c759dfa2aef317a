#!/usr/bin/env bash
# clang-tidy (with the committed .clang-tidy) and cppcheck over both programs; any finding fails.
#   .ci/static.sh BUILD_DIR      (a configured build directory with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
# The Windows form of the platform layer is not in a Linux build's compile commands.
sources=$(git ls-files 'analyser/*.cpp' 'collector/*.cpp' 'common/*.cpp' 'history/*.cpp' | grep -v '_windows\.cpp$')
clang-tidy -p "$build" --quiet $sources
cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ --error-exitcode=1 \
  --inline-suppr --quiet -I analyser -I collector -I common -I history analyser collector common history
