#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/run.sh on a fresh copy of the tracked files: the first start says in
# one line that it builds and shows the build's progress on standard error, then
# runs the program; a second start runs it at once without building; a changed
# source is rebuilt; a build that fails shows the compiler's message and stops
# with a failing status. The program is called with --version, so every start
# is one line of standard output.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "run_on_a_fresh_copy.sh: $*" >&2; exit 1; }

version=$(sed -n 's/^project(korap VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || fail "no version in the project() line"
mkdir "$work/clone" "$work/here"
git -C "$top" ls-files -z | tar -C "$top" --null -T - -cf - | tar -C "$work/clone" -xf -
run() { (cd "$work/here" && bash "$work/clone/scripts/run.sh" --version >"$work/out" 2>"$work/err"); }

run || { cat "$work/err"; fail "the first start failed"; }
[ "$(cat "$work/out")" = "korap $version" ] || fail "first start printed: $(cat "$work/out")"
head -1 "$work/err" | grep -q '^korap: first start, building' || fail "no building line first: $(head -1 "$work/err")"
grep -q 'Built target korap' "$work/err" || fail "the build's progress is not on standard error"

start=$(date +%s%N)
run || fail "the second start failed"
took=$((($(date +%s%N) - start) / 1000000))
[ "$(cat "$work/out")" = "korap $version" ] || fail "second start printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "the second start was not silent: $(cat "$work/err")"
echo "run_on_a_fresh_copy.sh: an unchanged start took $took ms"

sleep 1  # a newer modification time than the program's, on any file system
touch "$work/clone/src/driver/main.cpp"
run || fail "the start after a change failed"
head -1 "$work/err" | grep -q '^korap: sources changed, rebuilding' || fail "no rebuilding line: $(head -1 "$work/err")"

sleep 1
echo 'int brokenOnPurpose(' >>"$work/clone/src/driver/main.cpp"
if run; then fail "a broken source built"; fi
grep -q 'brokenOnPurpose' "$work/err" || fail "the failed build's output was not shown"
tail -1 "$work/err" | grep -q '^korap: the build failed' || fail "no failure line last: $(tail -1 "$work/err")"
[ ! -s "$work/out" ] || fail "the program ran after a failed build"
echo "run_on_a_fresh_copy.sh: first start, unchanged start, rebuild and failed build as expected"
