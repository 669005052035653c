#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The two Windows rows, cross-built with MinGW-w64 and run under wine: the
# hardware extended type (x86_64-w64-mingw32) and the software type forced on
# (x86_64-w64-mingw32-soft). For each, scripts/ci/cross_targets.sh builds the program and
# the tests that can run on Windows, runs them with ctest under wine and
# compares the seeded whole runs of orders 1 to 99 with the native build's,
# byte for byte; tests/windows/fault_runs.sh compares the runs that meet a bad
# value, a Ctrl-Z line, a read-only, unreadable or missing-directory report, a
# directory or a device in a report's place, a full disk and closed standard
# output; tests/windows/lock_runs.sh checks runs that meet in one folder (pairs
# started together, a folder held by another program, a holder killed); the
# native terminal test types the worked run at korap.exe on wine's
# console and checks the screen it draws, and checks that glyphs cut between
# console writes come out whole. One private wine prefix serves everything here.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
export WINEPREFIX=${WINEPREFIX:-$top/build-wine/prefix}
rows=(x86_64-w64-mingw32 x86_64-w64-mingw32-soft)

# The prefix is made once here, before anything runs in parallel: made by the
# first of many test listings started at once by the build, it held them all
# up past their time on a loaded machine.
bash "$top/scripts/lib/wine.sh" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

KORAP_JOBS=$jobs bash "$top/scripts/ci/cross_targets.sh" "${rows[@]}"

configure "$top/build" >/dev/null
cmake --build "$top/build" --target korap driver_terminal_test -j"$jobs" >/dev/null
for row in "${rows[@]}"; do
  exe=$top/build-$row/korap.exe
  echo "== $row: faults"
  bash "$top/tests/windows/fault_runs.sh" "$top/build/korap" "$exe"
  echo "== $row: runs that meet in one folder"
  bash "$top/tests/windows/lock_runs.sh" "$top/build/korap" "$exe" "$top/build-$row/tests/os_windows_lock_probe.exe"
  echo "== $row: the worked run typed at wine's console, and glyphs cut between writes"
  log=$top/build-$row/console.log
  if ! KORAP_WINDOWS_EXE=$exe KORAP_WINDOWS_CONSOLE_PROBE=$top/build-$row/tests/os_windows_console_probe.exe \
    "$top/build/tests/driver_terminal_test" --gtest_filter='TerminalRun.Windows*' >"$log" 2>&1 ||
    grep -q SKIPPED "$log" || ! grep -q '^\[  PASSED  \] 2 tests' "$log"; then
    cat "$log" >&2
    exit 1
  fi
  grep '^\[       OK \]' "$log"
done
