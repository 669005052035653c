#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole runs of the software extended build against the hardware build: both are
# built (Release, the software one with -DKORAP_SOFT_EXTENDED=ON and any further
# SOFT_CMAKE_ARGS), then tests/compare_runs.sh runs the same seeded matrices of
# every order from 1 to 99 with each and compares standard output, standard
# error, the exit status and both report files byte for byte. The inputs of the
# first runs that differ are kept (in KEPT, default build-soft/differing-inputs)
# and named. Fails when a build fails, when the two binaries are the same file,
# or when any run differs.
#
#   tests/soft_equivalence.sh                      # HARD=build SOFT=build-soft SEED=1
#   SEED=7 KINDS="wide singular" tests/soft_equivalence.sh
#   KORAP_HARD=/path/korap KORAP_SOFT=/path/korap tests/soft_equivalence.sh  # build nothing
#   SOFT_CXX_FLAGS=-mlong-double-64 SOFT=build-ld64 tests/soft_equivalence.sh
#       # the software build as on a machine whose long double is a double
#   SOFT_CMAKE_ARGS=-DKORAP_PORTABLE_WIDE=ON SOFT=build-portable tests/soft_equivalence.sh
#       # its 128-bit steps from 64-bit integers, as on a 32-bit machine
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"

build() {  # directory, option value, compiler flags, further CMake arguments
  # shellcheck disable=SC2086 # the further arguments are words
  configure "$1" -DKORAP_SOFT_EXTENDED="$2" -DCMAKE_CXX_FLAGS="$3" $4 >/dev/null
  cmake --build "$1" --target korap -j"$jobs" >/dev/null
}
if [ -n "${KORAP_HARD:-}" ] && [ -n "${KORAP_SOFT:-}" ]; then
  hard=$KORAP_HARD soft=$KORAP_SOFT
else
  hardDir=${HARD:-$top/build} softDir=${SOFT:-$top/build-soft}
  echo "== building the hardware build ($hardDir) and the software build ($softDir)"
  build "$hardDir" OFF "" ""
  build "$softDir" ON "${SOFT_CXX_FLAGS:-}" "${SOFT_CMAKE_ARGS:-}"
  grep -q '^KORAP_SOFT_EXTENDED:BOOL=ON' "$softDir/CMakeCache.txt"
  hard=$hardDir/korap soft=$softDir/korap
fi
KEPT=${KEPT:-$top/build-soft/differing-inputs} exec bash "$top/tests/compare_runs.sh" "$hard" "$soft"
