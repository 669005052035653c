#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times a whole order-99 run of build/korap against the plain C floor of
# bench/floor.c in its builds, side by side: "floor" with strtod and snprintf,
# "charconv" with std::from_chars and std::to_chars for the number conversions
# (bench/floor_charconv.cpp), and each of them durable as korap is
# ("floor_durable", "charconv_durable": every report written to a new file,
# synced, renamed over its name, the directory synced). korap syncs its reports,
# so the durable charconv floor is its yardstick; the other two show what the
# disk costs. It prints the median wall-time ratios,
# each program's instructions under callgrind (valgrind's, where installed) and
# its peak resident set size. The programs read the same seeded input
# (bench/gen_input.c), each in a fresh directory of its own from which the
# reports of the previous run are removed before every timed run, so every run
# creates its two reports anew. The runs alternate: ROUNDS rounds, each timing
# the programs RUNS times, their order rotated from round to round;
# besides the ratio of the medians over all runs it prints the median of the
# rounds' own ratios, which a machine busy with other work disturbs less.
# Timing is by hyperfine (installed with apt-get when missing and run as root),
# else by bash's own clock around each run. A benchmark, not a test: it fails
# only when a program cannot be built or does not finish its run.
#
#   bench/compare.sh                      # ROUNDS=10 RUNS=10 SEED=1 BUILD=build
#   ROUNDS=10 RUNS=30 bench/compare.sh
#   KORAP=/path/to/korap bench/compare.sh # time that binary, build nothing
#   BASELINE=/path/to/korap bench/compare.sh  # also an earlier korap, in the same rounds
#   TIMER=bash bench/compare.sh           # bash's clock even where hyperfine is
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"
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
  cmake --build "$build" --target korap -j"${JOBS:-$jobs}" >/dev/null
  korap=$build/korap
fi
gcc -O2 -Wall -Wextra -ffp-contract=off -o "$work/floor" "$top/bench/floor.c" -lm
gcc -O2 -Wall -Wextra -ffp-contract=off -DFLOOR_DURABLE -o "$work/floor_durable" "$top/bench/floor.c" -lm
gcc -O2 -Wall -Wextra -ffp-contract=off -DFLOOR_COUNT -o "$work/floor_count" "$top/bench/floor.c" -lm
# The C++ run-time linked statically, as it is into korap: a shared one costs
# most of a millisecond at every start.
gcc -O2 -Wall -Wextra -ffp-contract=off -DFLOOR_CHARCONV -c -o "$work/floor_cc.o" "$top/bench/floor.c"
g++ -std=c++17 -O2 -Wall -Wextra -c -o "$work/floor_charconv.o" "$top/bench/floor_charconv.cpp"
g++ -O2 -static-libstdc++ -static-libgcc -o "$work/charconv" "$work/floor_cc.o" "$work/floor_charconv.o" -lm
gcc -O2 -Wall -Wextra -ffp-contract=off -DFLOOR_CHARCONV -DFLOOR_DURABLE -c -o "$work/floor_ccd.o" "$top/bench/floor.c"
g++ -O2 -static-libstdc++ -static-libgcc -o "$work/charconv_durable" "$work/floor_ccd.o" "$work/floor_charconv.o" -lm
gcc -O2 -Wall -Wextra -o "$work/gen_input" "$top/bench/gen_input.c"
input=$work/input99.txt
"$work/gen_input" 99 "$seed" >"$input"
programs="korap charconv_durable floor_durable charconv floor"
baseline=
if [ -n "${BASELINE:-}" ]; then
  baseline=$(cd "$(dirname "$BASELINE")" && pwd)/$(basename "$BASELINE")
  programs+=" baseline"
fi
for who in $programs; do mkdir "$work/run-$who"; done
mkdir "$work/check"
# Every floor is built in the work directory under its own name.
program() {
  case $1 in
    korap) echo "$korap" ;;
    baseline) echo "$baseline" ;;
    *) echo "$work/$1" ;;
  esac
}

# The syncs cost what the file system and the disk under the runs make them cost.
df -T "$work" | awk 'NR == 2 { printf "== the runs are in %s: %s on %s, mounted on %s\n", dir, $2, $1, $7 }' dir="$work"

# One run of each, to show that they did the same work: the same report bytes,
# the same screen bytes, and every elimination update in both passes.
echo "== one run each (seed $seed, $(wc -c <"$input") input bytes)"
for who in $programs; do
  prog=$(program "$who")
  if ! (cd "$work/run-$who" && "$prog" <"$input" >screen.out); then
    echo "compare.sh: $who did not finish its run" >&2
    exit 1
  fi
  printf '%-16s screen %8d bytes   matrice.dae %8d   matrice.tri %8d\n' "$who" \
    "$(wc -c <"$work/run-$who/screen.out")" "$(wc -c <"$work/run-$who/matrice.dae")" \
    "$(wc -c <"$work/run-$who/matrice.tri")"
done
for f in matrice.dae matrice.tri screen.out; do
  for who in ${programs#korap }; do
    if cmp -s "$work/run-korap/$f" "$work/run-$who/$f"; then
      echo "$f: korap and $who identical"
    else
      echo "$f: korap and $who differ (the floor is a yardstick, not the program)"
    fi
  done
done
(cd "$work/check" && "$work/floor_count" <"$input" 2>&1 >/dev/null | tr '\n' ' ')
echo "(floor)"
grep -a -q 'VALORE NON STABILE' "$work/run-floor/matrice.tri" && echo "note: the second pass met a small pivot"
for who in $programs; do rm -f "$work/run-$who"/*; done

# Instructions of one whole run of each under callgrind: the measure that other
# work on the machine does not disturb.
echo "== instructions of one whole run (callgrind)"
if command -v valgrind >/dev/null; then
  for who in $programs; do
    prog=$(program "$who")
    ir=$(cd "$work/run-$who" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$prog" <"$input" 2>&1 >/dev/null |
      awk '/refs:/ { gsub(/,/, "", $NF); print $NF }')
    rm -f "$work/run-$who"/matrice.*
    awk -v w="$who" -v ir="$ir" 'BEGIN { printf "%-16s %12.0f instructions = %6.2f M%s\n", w, ir, ir / 1e6, (w == "korap" ? "  (target <= 32 M)" : "") }'
  done
else
  echo "valgrind is not installed (Debian package valgrind): instructions not counted"
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The smallest, read whole: a reader that stops early would kill sort with
# SIGPIPE, which pipefail makes the script's failure once there are many runs.
fastest() { awk 'NR == 1 || $1 < m { m = $1 } END { print m }' "$1"; }

# The system calls of one run of each, and what the syncs wait: the calls
# counted by strace -c, the time inside fsync by strace -T (the median of five
# runs, each run's syncs added up; strace slows the other calls, not the wait
# for the disk).
echo "== system calls of one whole run (strace)"
if command -v strace >/dev/null; then
  for who in $programs; do
    prog=$(program "$who")
    rm -f "$work/run-$who"/matrice.*
    counts=$(cd "$work/run-$who" && strace -f -c "$prog" <"$input" 2>&1 >/dev/null |
      awk '$NF == "total" { total = $4 } $NF ~ /^(write|fsync|fdatasync|sync_file_range|rename|linkat|openat)$/ { n[$NF] = $4 }
        END { printf "%4d calls: write %d (screen and reports), openat %d, fsync %d, rename %d, linkat %d", total, n["write"], n["openat"], n["fsync"], n["rename"], n["linkat"]
              if (n["fdatasync"]) printf ", fdatasync %d", n["fdatasync"]
              if (n["sync_file_range"]) printf ", sync_file_range %d", n["sync_file_range"] }')
    : >"$work/sync.times"
    for ((k = 1; k <= 5; k++)); do
      rm -f "$work/run-$who"/matrice.*
      (cd "$work/run-$who" && strace -f -T -e trace=fsync,fdatasync,sync_file_range "$prog" <"$input" 2>&1 >/dev/null) |
        awk -F'<' '/sync/ { sub(/>.*/, "", $NF); t += $NF } END { print t }' >>"$work/sync.times"
    done
    rm -f "$work/run-$who"/matrice.*
    printf '%-16s %s; in the syncs %.3f ms\n' "$who" "$counts" "$(median <"$work/sync.times" | awk '{ print $1 * 1000 }')"
  done
else
  echo "strace is not installed (Debian package strace): system calls not counted"
fi

# Timing. Each round times every program; korap's median over each other's
# gives one paired ratio, so a machine that gets busier or quieter from round
# to round moves all programs of a round alike.
for who in $programs; do
  : >"$work/$who.times"
  : >"$work/$who.cpu"
  : >"$work/$who.ratios"
done
endRound() {
  local k f
  k=$(tail -n "$runs" "$work/korap.times" | median)
  local line
  line=$(printf '  round %2d, ms (ratio): korap %.2f' "$1" "$(awk -v k="$k" 'BEGIN { print k * 1000 }')")
  for who in ${programs#korap }; do
    f=$(tail -n "$runs" "$work/$who.times" | median)
    awk -v k="$k" -v f="$f" 'BEGIN { print k / f }' >>"$work/$who.ratios"
    line+=$(awk -v w="$who" -v k="$k" -v f="$f" 'BEGIN { printf ", %s %.2f (%.3f)", w, f * 1000, k / f }')
  done
  echo "$line"
}
# The order of the programs in round r: rotated by r.
roundOrder() {
  local list=($programs)
  local n=${#list[@]} k
  for ((k = 0; k < n; k++)); do echo "${list[(k + $1) % n]}"; done
}
timer=${TIMER:-hyperfine}
if [ "$timer" = hyperfine ] && ! command -v hyperfine >/dev/null && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "== installing hyperfine"
  apt-get install -y hyperfine >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y hyperfine >/dev/null 2>&1; } || true
fi
if [ "$timer" = hyperfine ] && command -v hyperfine >/dev/null; then
  echo "== hyperfine $(hyperfine --version | awk '{print $2}'): $rounds rounds x $runs runs of each, the order rotated every round"
  for ((r = 1; r <= rounds; r++)); do
    cmds=()
    for who in $(roundOrder "$r"); do cmds+=("cd $work/run-$who && $(program "$who") <$input >/dev/null"); done
    hyperfine --style none --warmup 3 --runs "$runs" \
      --prepare "rm -f $work/run-*/matrice.*" \
      --export-json "$work/round$r.json" "${cmds[@]}" 2>&1 >/dev/null | grep -v -e 'Statistical outliers' -e 'Command took less than 5 ms' -e 'first benchmarking run' -e '^ *$' || true
    # Each result's "times" array follows its "command"; sort them by program,
    # and take each program's mean user + system time of the round.
    awk -v dir="$work" '
      /"command":/ { match($0, /run-[a-z_]+ &&/); who = substr($0, RSTART + 4, RLENGTH - 7) }
      /"times": \[/ { take = 1; next }
      take && /\]/ { take = 0 }
      take { gsub(/[ ,]/, ""); print >> (dir "/" who ".times") }
      /"user":/ { gsub(/[ ,]/, ""); split($0, u, ":"); user = u[2] }
      /"system":/ { gsub(/[ ,]/, ""); split($0, y, ":"); print user + y[2] >> (dir "/" who ".cpu") }
    ' "$work/round$r.json"
    endRound "$r"
  done
else
  echo "== bash clock: $rounds rounds x $runs runs of each, every run alternating"
  for ((r = 1; r <= rounds; r++)); do
    for ((k = 1; k <= runs; k++)); do
      for who in $(roundOrder "$r"); do
        prog=$(program "$who")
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
echo "== wall time over $(wc -l <"$work/korap.times") runs each"
km=$(median <"$work/korap.times")
kmin=$(fastest "$work/korap.times")
awk -v k="$km" -v kmin="$kmin" 'BEGIN { printf "%-16s median %7.3f ms   fastest %7.3f ms\n", "korap", k * 1000, kmin * 1000 }'
for who in ${programs#korap }; do
  fm=$(median <"$work/$who.times")
  fmin=$(fastest "$work/$who.times")
  rm_=$(median <"$work/$who.ratios")
  target="target <= 1.0, stretch <= 0.8"
  [ "$who" = charconv ] && target="target <= 0.9"
  [ "$who" = charconv_durable ] && target="target <= 0.6"
  [ "$who" = floor_durable ] && target="the durable strtod floor"
  [ "$who" = baseline ] && target="this korap against the earlier one"
  awk -v w="$who" -v k="$km" -v f="$fm" -v r="$rm_" -v kmin="$kmin" -v fmin="$fmin" -v t="$target" 'BEGIN {
    printf "%-16s median %7.3f ms   fastest %7.3f ms\n", w, f * 1000, fmin * 1000
    printf "  ratio  %.3f  median korap / median %s (%s)\n", k / f, w, t
    printf "         %.3f  median of the per-round ratios; %.3f fastest / fastest\n", r, kmin / fmin }'
  if [ -s "$work/korap.cpu" ]; then
    paste "$work/korap.cpu" "$work/$who.cpu" | awk '{ print $1 / $2 }' >"$work/cpu.ratios"
    kc=$(median <"$work/korap.cpu")
    fc=$(median <"$work/$who.cpu")
    cr=$(median <"$work/cpu.ratios")
    awk -v w="$who" -v k="$kc" -v f="$fc" -v r="$cr" 'BEGIN {
      printf "  cpu    korap %.3f ms, %s %.3f ms (user + system, median of the rounds); ratio %.3f\n", k * 1000, w, f * 1000, r }'
  fi
done

# Peak resident set size, the largest of five runs each.
echo "== peak resident set size"
if [ -x /usr/bin/time ]; then
  for who in $programs; do
    prog=$(program "$who")
    peak=0
    for ((k = 1; k <= 5; k++)); do
      rm -f "$work/run-$who"/matrice.*
      kb=$(cd "$work/run-$who" && /usr/bin/time -f '%M' "$prog" <"$input" 2>&1 >/dev/null | tail -n 1)
      ((kb > peak)) && peak=$kb
    done
    awk -v w="$who" -v kb="$peak" 'BEGIN { printf "%-16s %6d KiB = %.2f MiB%s\n", w, kb, kb / 1024, (w == "korap" ? "  (target <= 4 MiB)" : "") }'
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
