#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program builds with a C++20 compiler and CMake alone. A scratch configure
# with GoogleTest hidden from find_package must configure, build every default
# target, leave the tests out and give a program that runs the worked example;
# asking for the tests there must stop the configure step instead.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "bare build: $*" >&2; exit 1; }

configure "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure failed without GoogleTest"; }
grep -q 'GoogleTest not found' "$work/configure.log" || { cat "$work/configure.log"; fail "GoogleTest was not hidden"; }
cmake --build "$work/build" -j"$jobs" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build failed without GoogleTest"; }
[ ! -e "$work/build/tests" ] || fail "test targets were configured without GoogleTest"

mkdir "$work/run"
(cd "$work/run" && printf '2\n1\n3\n2\n4\n\n' | "$work/build/korap" >screen) || fail "the worked run failed"
grep -aq 'DETERMINANTE=      -2.000000000000000' "$work/run/screen" || fail "the worked run shows no determinant -2"
[ -s "$work/run/matrice.dae" ] && [ -s "$work/run/matrice.tri" ] || fail "the worked run left no reports"

if configure "$work/required" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DKORAP_TESTS=ON >/dev/null 2>&1; then
  fail "KORAP_TESTS=ON configured without GoogleTest"
fi
echo "bare build: configured and built without GoogleTest; KORAP_TESTS=ON stops without it"
