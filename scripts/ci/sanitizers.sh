#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds korap and every test with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build directory of its own and runs the whole test suite there, so the
# whole-run tests start the sanitized binary too. Any sanitizer report makes its
# test fail: a report changes the program's standard error and exit status.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
build="$top/build-sanitize"
configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORAP_SANITIZE=ON -DKORAP_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$jobs"
