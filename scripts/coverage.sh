#!/usr/bin/env bash
# Measures the line and branch coverage of the program's sources (src/) by the
# whole test suite: builds with gcc's --coverage in a build directory of its own,
# runs every test (the whole-run tests start the instrumented binary), then
# merges gcov's counts over all objects and prints the totals and a line per
# file. Branches are gcov's, without the edges that only exception unwinding takes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-coverage"
rm -rf "$build"
CC=gcc CXX=g++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKORAP_COVERAGE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
ctest --test-dir "$build" -j"$(nproc)" >"$build/ctest.log" 2>&1 || { tail -30 "$build/ctest.log"; exit 1; }
grep -E 'tests passed|tests failed' "$build/ctest.log"
cd "$build"
find . -name '*.gcda' -path '*korap*' | while read -r gcda; do
  gcov --json-format --stdout --branch-probabilities "$gcda" 2>/dev/null
done | python3 "$top/scripts/coverage_summary.py" "$top/src"
