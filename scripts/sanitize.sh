#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds korap and every test with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build directory of its own and runs the whole test suite there, so the
# whole-run tests start the sanitized binary too. Any sanitizer report makes its
# test fail: a report changes the program's standard error and exit status.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-sanitize"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORAP_SANITIZE=ON -DKORAP_TESTS=ON >/dev/null
cmake --build "$build" -j"${KORAP_JOBS:-$(nproc)}" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"${KORAP_JOBS:-$(nproc)}"
