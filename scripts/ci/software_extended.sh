#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The software extended type: the whole test suite built with it forced on, then
# whole runs of that build compared byte for byte with the hardware build; then
# the same type built from 64-bit integers alone (KORAP_PORTABLE_WIDE), checked
# against the x87 unit and in whole runs the same way.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
configure "$top/build-soft" -DKORAP_SOFT_EXTENDED=ON -DKORAP_TESTS=ON >/dev/null
grep -q '^KORAP_SOFT_EXTENDED:BOOL=ON' "$top/build-soft/CMakeCache.txt"
cmake --build "$top/build-soft" -j"$jobs"
ctest --test-dir "$top/build-soft" --output-on-failure -j"$jobs"
bash "$top/tests/soft_equivalence.sh"
# The same type with its 128-bit steps made of 64-bit integers, as 32-bit
# machines build it: its differential tests against the x87 unit and its whole
# runs, built with AddressSanitizer and UndefinedBehaviorSanitizer, which see a
# shift past the width of a half that the 32-bit machines would not report.
configure "$top/build-portable" -DKORAP_SOFT_EXTENDED=ON -DKORAP_PORTABLE_WIDE=ON \
  -DKORAP_SANITIZE=ON >/dev/null
grep -q '^KORAP_PORTABLE_WIDE:BOOL=ON' "$top/build-portable/CMakeCache.txt"
# Only the program and the two test programs these checks run: the rest of the
# suite would be built for nothing.
cmake --build "$top/build-portable" -j"$jobs" --target korap numeric_soft_extended_test numeric_soft_extended_wide_test
ctest --test-dir "$top/build-portable" --output-on-failure -j"$jobs" -R 'SoftExtended|PortableWide'
SOFT_CMAKE_ARGS="-DKORAP_PORTABLE_WIDE=ON -DKORAP_SANITIZE=ON" HARD=$top/build SOFT=$top/build-portable KEPT=$top/build-portable/differing-inputs bash "$top/tests/soft_equivalence.sh"
