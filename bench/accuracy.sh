#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the accuracy benchmarks (GMP's C++ interface from libgmp-dev) in a
# build tree of their own with the bench option on, and runs them. First
# bench/accuracy.cpp, against the numeric library: per family of matrices, the
# relative error of the determinant shown and of the first pass's one against
# the exact determinant of the doubles, and which results are warned. Then
# bench/typed_accuracy.cpp, against whole runs of korap with the matrices typed
# on standard input: right and wrong (within 1e-3 of the exact determinant of
# the decimals as typed) against warned and unwarned, and the runs that failed,
# for this tree's korap and for the korap of an earlier commit (BASE, built from
# its own sources beside this tree), and which warnings disappear and appear.
# A measurement, not a test: it fails only when it cannot be built or run.
#
#   bench/accuracy.sh                    # BUILD=build-bench, 8 threads
#   THREADS=4 JOBS=4 bench/accuracy.sh
#   SOFT=ON bench/accuracy.sh            # the software extended type
#   BASE=v1.0.0 bench/accuracy.sh        # another earlier program; BASE= none
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"
build=${BUILD:-$top/build-bench${SOFT:+-soft}}
base=${BASE-dafceca}  # the last commit whose warning follows 1.1.0's rule
jobs=${JOBS:-$jobs}  # build jobs: KORAP_JOBS as every script takes it, unless JOBS says
threads=${THREADS:-8}
configure "$build" -DKORAP_BENCH=ON -DKORAP_SOFT_EXTENDED="${SOFT:-OFF}" >/dev/null
cmake --build "$build" --target accuracy typed_accuracy korap -j"$jobs" >/dev/null
earlier=()
if [ -n "$base" ]; then
  # The earlier program from its own sources, taken out again only when BASE names another commit.
  commit=$(git -C "$top" rev-parse --verify "$base^{commit}")
  sources=$build/earlier-sources
  if [ "$(cat "$sources/.commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$sources"
    mkdir -p "$sources"
    git -C "$top" archive "$commit" | tar -x -C "$sources"
    echo "$commit" >"$sources/.commit"
  fi
  cmake -S "$sources" -B "$build/earlier" -DCMAKE_BUILD_TYPE=Release -DKORAP_SOFT_EXTENDED="${SOFT:-OFF}" >/dev/null
  cmake --build "$build/earlier" --target korap -j"$jobs" >/dev/null
  earlier=("$build/earlier/korap")
fi
"$build/bench/accuracy" "$threads"
echo
echo "Whole runs, as typed (earlier: ${base:-none})"
"$build/bench/typed_accuracy" "$threads" "$build/korap" "${earlier[@]}"
