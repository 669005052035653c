#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the accuracy benchmark (bench/accuracy.cpp, GMP's C++ interface from
# libgmp-dev) in a build tree of its own with the bench option on, and runs it:
# per family of matrices, the relative error of the determinant shown and of the
# first pass's one against the exact determinant, and which results are warned.
# A measurement, not a test: it fails only when it cannot be built or run.
#
#   bench/accuracy.sh                    # BUILD=build-bench, 8 threads
#   THREADS=4 bench/accuracy.sh
#   SOFT=ON bench/accuracy.sh            # the software extended type
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build-bench${SOFT:+-soft}}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORAP_BENCH=ON -DKORAP_SOFT_EXTENDED="${SOFT:-OFF}" >/dev/null
cmake --build "$build" --target accuracy -j"${JOBS:-8}" >/dev/null
"$build/bench/accuracy" "${THREADS:-8}"
