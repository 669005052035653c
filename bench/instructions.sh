#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What reading a value and editing a field cost in instructions, counted by
# callgrind (valgrind's), each beside the bare conversion counted the same way,
# and the instructions of one whole order-99 run of korap and of both builds of
# the floor. The benchmark programs check korap's values and fields against the
# floor's first and, with --passes-only, then end: each pass they make is a
# function of its own, called once, whose inclusive count over its 9,801 values
# is the cost of one. A benchmark, not a test: it fails only when something
# cannot be built or run, or a check finds a difference.
#
#   bench/instructions.sh                 # BUILD=build-bench SEED=1
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"
build=${BUILD:-$top/build-bench}
seed=${SEED:-1}
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed (Debian package valgrind)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building korap and the benchmarks (Release, $build)"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORAP_BENCH=ON >/dev/null
cmake --build "$build" --target korap edit_bench reader_bench floor floor_charconv gen_input -j"${JOBS:-$jobs}" >/dev/null

# The inclusive count of each function named (a pattern of callgrind_annotate's
# output), divided by 9,801.
perValue() {
  local out=$1
  shift
  callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null >"$work/annotated"
  for pattern in "$@"; do
    awk -v p="$pattern" 'index($0, p) { gsub(/,/, "", $1); printf "%.0f\n", $1 / 9801; exit }' "$work/annotated"
  done
}

echo "== per value and per field (callgrind, one pass of 9,801 each)"
(cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/reader.cg" "$build/bench/reader_bench" --passes-only >/dev/null 2>&1)
read -r readK readBare readFloor <<<"$(perValue "$work/reader.cg" "korapReads(" "bareFromChars(" "floorReads(" | tr "\n" " ")"
(cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/edit.cg" "$build/bench/edit_bench" --passes-only >/dev/null 2>&1)
read -r editK editBare editFloor <<<"$(perValue "$work/edit.cg" "korapRows(" "bareToChars(" "floorRows(" | tr "\n" " ")"
printf 'reading a value   korap %5d   bare fromCharsDouble %5d   floor fgets+strtod %5d   (target <= the bare conversion)\n' \
  "$readK" "$readBare" "$readFloor"
printf 'editing a field   korap %5d   bare std::to_chars   %5d   floor snprintf     %5d   (target <= the bare conversion)\n' \
  "$editK" "$editBare" "$editFloor"

echo "== one whole order-99 run (seed $seed)"
"$build/bench/gen_input" 99 "$seed" >"$work/input99.txt"
for who in korap floor floor_charconv; do
  prog=$build/bench/$who
  [ "$who" = korap ] && prog=$build/korap
  mkdir "$work/run-$who"
  ir=$(cd "$work/run-$who" && valgrind --tool=callgrind --callgrind-out-file="$work/run-$who.cg" "$prog" <"$work/input99.txt" 2>&1 >/dev/null |
    awk '/refs:/ { gsub(/,/, "", $NF); print $NF }')
  awk -v w="$who" -v ir="$ir" 'BEGIN { printf "%-15s %12.0f instructions = %6.2f M%s\n", w, ir, ir / 1e6, (w == "korap" ? "  (target <= 16 M)" : "") }'
  declare "ir_$who=$ir"
done
awk -v k="$ir_korap" -v f="$ir_floor_charconv" 'BEGIN { printf "korap / floor_charconv in instructions: %.2f x (the time ratio is bench/compare.sh'"'"'s)\n", k / f }'

# The korap run by stage, from the inclusive counts of the routines that make
# each: reading (the element dialogue: prompts, reads, typed values), the two
# passes, the trust test (the first pass's error bound; the exact decision is
# not in a run the bound vouches for), editing (the fields' text, in both
# reports and on the screen) and writing (both reports less their editing).
echo "== the korap run by stage (inclusive instructions)"
callgrind_annotate --inclusive=yes --threshold=100 "$work/run-korap.cg" 2>/dev/null >"$work/stages"
incl() { awk -v p="$1" 'index($0, p) { gsub(/,/, "", $1); print $1; found = 1; exit } END { if (!found) print 0 }' "$work/stages"; }
reading=$(incl "korap::enterElements(")
passes=$(($(incl "korap::twoPasses(") - $(incl "korap::firstPassError(")))
trust=$(incl "korap::firstPassError(")
editing=$(incl "korap::editReal(")
writing=$(($(incl "korap::writeInputReport(") + $(incl "korap::writeTriangularReport(") - editing))
for stage in reading passes trust editing writing; do
  awk -v s="$stage" -v n="${!stage}" 'BEGIN { printf "%-8s %6.2f M\n", s, n / 1e6 }'
done
echo "(editing counts every editReal of the run; writing, the two report writers less theirs)"
# No comparison of these runs' reports: valgrind carries out 80-bit operations
# in 64 bits, so runs under it reduce the matrix differently (bench/compare.sh
# compares the programs' own runs).
