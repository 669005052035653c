#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The build with clang and LLVM's C++ library (libc++, the library of macOS and
# FreeBSD), which has no std::from_chars for double before version 20: it must
# configure with fast_float in its place, build the program and every test
# (GoogleTest built from its sources with the same library), pass the whole
# suite and give whole runs identical byte for byte to the native GCC build's.
# Without fast_float the configure step must stop and name the package.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
build=$top/build-libcxx
export CC=clang CXX=clang++
configure "$build" -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DKORAP_TESTS=ON \
  -DKORAP_GTEST_SOURCES=/usr/src/googletest | grep -E 'number reading|extended'
cmake --build "$build" -j"$jobs" >/dev/null
ctest --test-dir "$build" --output-on-failure -j"$jobs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if configure "$work/no-fast-float" -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DKORAP_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_FastFloat=ON >"$work/configure.log" 2>&1; then
  echo "clang_libcxx.sh: configured without fast_float where the library lacks std::from_chars for double" >&2
  exit 1
fi
grep -q 'libfast-float-dev' "$work/configure.log" || { cat "$work/configure.log" >&2; exit 1; }
echo "== without fast_float the configure step stops and names libfast-float-dev"

configure "$top/build" >/dev/null
cmake --build "$top/build" --target korap -j"$jobs" >/dev/null
KEPT=$build/differing-inputs bash "$top/tests/compare_runs.sh" "$top/build/korap" "$build/korap"
