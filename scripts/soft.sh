#!/usr/bin/env bash
# The software extended type: the whole test suite built with it forced on, then
# whole runs of that build compared byte for byte with the hardware build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KORAP_JOBS:-$(nproc)}
cmake -S "$top" -B "$top/build-soft" -DCMAKE_BUILD_TYPE=Release -DKORAP_SOFT_EXTENDED=ON -DKORAP_TESTS=ON >/dev/null
grep -q '^KORAP_SOFT_EXTENDED:BOOL=ON' "$top/build-soft/CMakeCache.txt"
cmake --build "$top/build-soft" -j"$jobs"
ctest --test-dir "$top/build-soft" --output-on-failure -j"$jobs"
bash "$top/tests/soft_equivalence.sh"
