#!/usr/bin/env bash
# Times a whole order-99 run of build/korap against the plain C floor of
# bench/floor.c, side by side, and prints the median wall-time ratio and each
# program's peak resident set size. Both programs read the same seeded input
# (bench/gen_input.c), each in a fresh directory of its own from which the
# reports of the previous run are removed before every timed run, so every run
# creates its two reports anew. The runs alternate: ROUNDS rounds, each timing
# both programs RUNS times, the order of the two swapped from round to round;
# besides the ratio of the medians over all runs it prints the median of the
# rounds' own ratios, which a machine busy with other work disturbs less.
# Timing is by hyperfine (installed with apt-get when missing and run as root),
# else by bash's own clock around each run. A benchmark, not a test: it fails
# only when a program cannot be built or does not finish its run.
#
#   bench/compare.sh                      # ROUNDS=10 RUNS=10 SEED=1 BUILD=build
#   ROUNDS=10 RUNS=30 bench/compare.sh
#   KORAP=/path/to/korap bench/compare.sh # time that binary, build nothing
#   TIMER=bash bench/compare.sh           # bash's clock even where hyperfine is
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-10}
runs=${RUNS:-10}
seed=${SEED:-1}
build=${BUILD:-$top/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -n "${KORAP:-}" ]; then
  korap=$(cd "$(dirname "$KORAP")" && pwd)/$(basename "$KORAP")
  echo "== timing $korap; building the floor (gcc -O2)"
else
  echo "== building korap (Release, $build) and the floor (gcc -O2)"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target korap -j"${JOBS:-8}" >/dev/null
  korap=$build/korap
fi
floor=$work/floor
gcc -O2 -Wall -Wextra -ffp-contract=off -o "$floor" "$top/bench/floor.c" -lm
gcc -O2 -Wall -Wextra -ffp-contract=off -DFLOOR_COUNT -o "$work/floor_count" "$top/bench/floor.c" -lm
gcc -O2 -Wall -Wextra -o "$work/gen_input" "$top/bench/gen_input.c"
input=$work/input99.txt
"$work/gen_input" 99 "$seed" >"$input"
mkdir "$work/run-korap" "$work/run-floor" "$work/check"

# One run of each, to show that they did the same work: the same report bytes,
# the same screen bytes, and every elimination update in both passes.
echo "== one run each (seed $seed, $(wc -c <"$input") input bytes)"
for who in korap floor; do
  prog=$korap; [ "$who" = floor ] && prog=$floor
  if ! (cd "$work/run-$who" && "$prog" <"$input" >screen.out); then
    echo "compare.sh: $who did not finish its run" >&2
    exit 1
  fi
  printf '%-6s screen %8d bytes   matrice.dae %8d   matrice.tri %8d\n' "$who" \
    "$(wc -c <"$work/run-$who/screen.out")" "$(wc -c <"$work/run-$who/matrice.dae")" \
    "$(wc -c <"$work/run-$who/matrice.tri")"
done
for f in matrice.dae matrice.tri screen.out; do
  if cmp -s "$work/run-korap/$f" "$work/run-floor/$f"; then
    echo "$f: identical"
  else
    echo "$f: differs (the floor is a yardstick, not the program)"
  fi
done
(cd "$work/check" && "$work/floor_count" <"$input" 2>&1 >/dev/null | tr '\n' ' ')
echo "(floor)"
grep -a -q 'VALORE NON STABILE' "$work/run-floor/matrice.tri" && echo "note: the second pass met a small pivot"
rm -f "$work"/run-{korap,floor}/*

# Timing. Each round times both programs; its two medians give one paired
# ratio, so a machine that gets busier or quieter from round to round moves
# both programs of a round alike.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/korap.times"
: >"$work/floor.times"
: >"$work/ratios"
: >"$work/korap.cpu"
: >"$work/floor.cpu"
endRound() {
  local k f
  k=$(tail -n "$runs" "$work/korap.times" | median)
  f=$(tail -n "$runs" "$work/floor.times" | median)
  awk -v k="$k" -v f="$f" 'BEGIN { print k / f }' >>"$work/ratios"
  awk -v r="$1" -v k="$k" -v f="$f" 'BEGIN { printf "  round %2d: korap %6.2f ms, floor %6.2f ms, ratio %.3f\n", r, k * 1000, f * 1000, k / f }'
}
timer=${TIMER:-hyperfine}
if [ "$timer" = hyperfine ] && ! command -v hyperfine >/dev/null && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "== installing hyperfine"
  apt-get install -y hyperfine >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y hyperfine >/dev/null 2>&1; } || true
fi
if [ "$timer" = hyperfine ] && command -v hyperfine >/dev/null; then
  echo "== hyperfine $(hyperfine --version | awk '{print $2}'): $rounds rounds x $runs runs of each, the order swapped every round"
  for ((r = 1; r <= rounds; r++)); do
    kcmd="cd $work/run-korap && $korap <$input >/dev/null"
    fcmd="cd $work/run-floor && $floor <$input >/dev/null"
    if ((r % 2)); then first=$kcmd second=$fcmd; else first=$fcmd second=$kcmd; fi
    hyperfine --style none --warmup 3 --runs "$runs" \
      --prepare "rm -f $work/run-korap/matrice.* $work/run-floor/matrice.*" \
      --export-json "$work/round$r.json" "$first" "$second" 2>&1 >/dev/null | grep -v -e 'Statistical outliers' -e '^ *$' || true
    # Each result's "times" array follows its "command"; sort them by program.
    awk -v dir="$work" '
      /"command":/ { who = ($0 ~ /run-korap &&/) ? "korap" : "floor" }
      /"times": \[/ { take = 1; next }
      take && /\]/ { take = 0 }
      take { gsub(/[ ,]/, ""); print >> (dir "/" who ".times") }
    ' "$work/round$r.json"
    # The mean user + system time of each program in this round.
    awk -v dir="$work" '
      /"command":/ { who = ($0 ~ /run-korap &&/) ? "korap" : "floor" }
      /"user":/ { gsub(/[ ,]/, ""); split($0, u, ":"); user = u[2] }
      /"system":/ { gsub(/[ ,]/, ""); split($0, y, ":"); print user + y[2] >> (dir "/" who ".cpu") }
    ' "$work/round$r.json"
    endRound "$r"
  done
else
  echo "== bash clock: $rounds rounds x $runs runs of each, every run alternating"
  for ((r = 1; r <= rounds; r++)); do
    order="korap floor"; ((r % 2)) || order="floor korap"
    for ((k = 1; k <= runs; k++)); do
      for who in $order; do
        prog=$korap; [ "$who" = floor ] && prog=$floor
        rm -f "$work/run-$who"/matrice.*
        cd "$work/run-$who"
        t0=$EPOCHREALTIME
        "$prog" <"$input" >/dev/null
        t1=$EPOCHREALTIME
        echo "$t0 $t1" | awk '{ print $2 - $1 }' >>"$work/$who.times"
      done
    done
    endRound "$r"
  done
  cd "$top"
fi
km=$(median <"$work/korap.times")
fm=$(median <"$work/floor.times")
rm_=$(median <"$work/ratios")
kmin=$(sort -g "$work/korap.times" | head -n 1)
if [ -s "$work/korap.cpu" ]; then
  paste "$work/korap.cpu" "$work/floor.cpu" | awk '{ print $1 / $2 }' >"$work/cpu.ratios"
  kc=$(median <"$work/korap.cpu")
  fc=$(median <"$work/floor.cpu")
  cr=$(median <"$work/cpu.ratios")
fi
fmin=$(sort -g "$work/floor.times" | head -n 1)
echo "== wall time over $(wc -l <"$work/korap.times") runs each"
awk -v k="$km" -v f="$fm" -v r="$rm_" -v kmin="$kmin" -v fmin="$fmin" 'BEGIN {
  printf "korap  median %7.3f ms   fastest %7.3f ms\n", k * 1000, kmin * 1000
  printf "floor  median %7.3f ms   fastest %7.3f ms\n", f * 1000, fmin * 1000
  printf "ratio  %.3f  median korap / median floor (target <= 1.0, stretch <= 0.8)\n", k / f
  printf "       %.3f  median of the per-round ratios; %.3f fastest / fastest\n", r, kmin / fmin }'
if [ -n "${cr:-}" ]; then
  awk -v k="$kc" -v f="$fc" -v r="$cr" 'BEGIN {
    printf "cpu    korap %.3f ms, floor %.3f ms (user + system, median of the rounds); ratio %.3f\n", k * 1000, f * 1000, r }'
fi

# Peak resident set size, the largest of five runs each.
echo "== peak resident set size"
if [ -x /usr/bin/time ]; then
  for who in korap floor; do
    prog=$korap; [ "$who" = floor ] && prog=$floor
    peak=0
    for ((k = 1; k <= 5; k++)); do
      rm -f "$work/run-$who"/matrice.*
      kb=$(cd "$work/run-$who" && /usr/bin/time -f '%M' "$prog" <"$input" 2>&1 >/dev/null | tail -n 1)
      ((kb > peak)) && peak=$kb
    done
    awk -v w="$who" -v kb="$peak" 'BEGIN { printf "%-6s %6d KiB = %.2f MiB%s\n", w, kb, kb / 1024, (w == "korap" ? "  (target <= 4 MiB)" : "") }'
  done
else
  echo "/usr/bin/time is not installed (Debian package time): peak RSS not measured"
fi

# Heap allocations of the whole process, by heaptrack where it is installed
# (Debian package heaptrack): an order-2 run (with its pause answered) and the
# order-99 run. tests/driver/alloc_test.cpp counts those of the run alone.
echo "== heap allocations (whole process, heaptrack)"
if ! ldd "$korap" >/dev/null 2>&1; then
  echo "$korap is linked statically: heaptrack cannot follow it (the test driver_alloc_test counts the run's allocations)"
elif command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null; then
  printf '2\n1\n3\n2\n4\n\n' >"$work/input2.txt"
  for n in 2 99; do
    in=$input; [ "$n" = 2 ] && in=$work/input2.txt
    rm -f "$work/run-korap"/matrice.* "$work"/heap.*
    (cd "$work/run-korap" && timeout 120 heaptrack -o "$work/heap" "$korap" <"$in" >/dev/null 2>&1) || true
    calls=$(heaptrack_print "$work"/heap.* 2>/dev/null | awk -F': ' '/^calls to allocation functions:/ { sub(/ \(.*/, "", $2); print $2 }')
    peak=$(heaptrack_print "$work"/heap.* 2>/dev/null | awk -F': ' '/^peak heap memory consumption:/ { print $2 }')
    echo "order $n: ${calls:-?} calls to allocation functions, peak heap ${peak:-?}"
  done
else
  echo "heaptrack is not installed: not counted here (the test driver_alloc_test counts them)"
fi
