#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the line and branch coverage of the program's sources (src/) by the
# whole test suite: builds with gcc's --coverage in a scratch build tree, runs
# every test (the whole-run tests start the instrumented binary), then merges
# gcov's counts over all objects, an object no test loaded counting as never
# run, and prints the totals and a line per file. Branches are gcov's, without
# the edges that only exception unwinding takes.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
# The build tree lies in a directory of its own that every user can reach: tests
# that run code as nobody must be able to add their counts, wherever the clone is.
build=$(mktemp -d /tmp/korap-coverage.XXXXXX)
trap 'rm -rf "$build"' EXIT
chmod 0755 "$build"
CC=gcc CXX=g++ configure "$build" -DCMAKE_BUILD_TYPE=Debug -DKORAP_COVERAGE=ON -DKORAP_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
# Runs as nobody must be able to write their counts, also into count files that
# an earlier run created.
chmod -R a+rwX "$build"
umask 000
# libgcov's own complaints (a test that limits file sizes stops its counts being
# written) go to a file, not into the standard error that the tests compare.
touch "$build/gcov-errors.log"
chmod 0666 "$build/gcov-errors.log"
export GCOV_ERROR_FILE="$build/gcov-errors.log"
ctest --test-dir "$build" -j"$jobs" >"$build/ctest.log" 2>&1 || { tail -30 "$build/ctest.log"; exit 1; }
grep -E 'tests passed|tests failed' "$build/ctest.log"
mkdir -p "$top/build-coverage"
cd "$build"
find ./CMakeFiles -name '*.gcno' | while read -r gcno; do
  gcov --json-format --stdout --branch-probabilities "$gcno" 2>/dev/null
done | python3 "$top/scripts/lib/coverage_summary.py" "$top/src" "$top/build-coverage/untaken.txt"
echo "branches no test takes, line by line: build-coverage/untaken.txt (docs/coverage.md says why)"
