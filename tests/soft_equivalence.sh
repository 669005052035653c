#!/usr/bin/env bash
# Whole runs of the software extended build against the hardware build: both are
# built (Release, the software one with -DKORAP_SOFT_EXTENDED=ON), then each of
# them runs the same seeded matrices of every order from 1 to 99, in every kind
# of tests/soft_equivalence_input.c, each run in a fresh directory of its own with
# the same environment. Standard output, standard error, the exit status and both
# report files must be identical byte for byte. The inputs of the first runs
# that differ are kept (in KEPT, default build-soft/differing-inputs) and named. Fails when a build fails, when the two binaries
# are the same file, or when any run differs.
#
#   tests/soft_equivalence.sh                      # HARD=build SOFT=build-soft SEED=1
#   SEED=7 KINDS="wide singular" tests/soft_equivalence.sh
#   KORAP_HARD=/path/korap KORAP_SOFT=/path/korap tests/soft_equivalence.sh  # build nothing
#   SOFT_CXX_FLAGS=-mlong-double-64 SOFT=build-ld64 tests/soft_equivalence.sh
#       # the software build as on a machine whose long double is a double
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seed=${SEED:-1}
kinds=${KINDS:-small large integer singular wide nearone}
jobs=${KORAP_JOBS:-8}
kept=${KEPT:-$top/build-soft/differing-inputs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # directory, option value, compiler flags
  cmake -S "$top" -B "$1" -DCMAKE_BUILD_TYPE=Release -DKORAP_SOFT_EXTENDED="$2" -DCMAKE_CXX_FLAGS="$3" >/dev/null
  cmake --build "$1" --target korap -j"$jobs" >/dev/null
}
if [ -n "${KORAP_HARD:-}" ] && [ -n "${KORAP_SOFT:-}" ]; then
  hard=$KORAP_HARD soft=$KORAP_SOFT
else
  hardDir=${HARD:-$top/build} softDir=${SOFT:-$top/build-soft}
  echo "== building the hardware build ($hardDir) and the software build ($softDir)"
  build "$hardDir" OFF ""
  build "$softDir" ON "${SOFT_CXX_FLAGS:-}"
  grep -q '^KORAP_SOFT_EXTENDED:BOOL=ON' "$softDir/CMakeCache.txt"
  hard=$hardDir/korap soft=$softDir/korap
fi
hard=$(realpath "$hard") soft=$(realpath "$soft")
if cmp -s "$hard" "$soft"; then
  echo "soft_equivalence.sh: $hard and $soft are the same program" >&2
  exit 1
fi
cc -O2 -o "$work/input" "$top/tests/soft_equivalence_input.c" -lm

# One run: the program in an empty directory, everything it leaves kept there.
run() {  # program, input, directory
  mkdir "$3"
  (cd "$3" && env -i PATH=/usr/bin:/bin HOME="$3" "$1" <"$2" >stdout 2>stderr; echo $? >status) || true
}

runs=0 differing=0 overflows=0 unstable=0
declare -A statuses=()
for kind in $kinds; do
  for ((n = 1; n <= 99; n++)); do
    name=$kind-$n
    "$work/input" "$kind" "$n" "$seed" >"$work/$name.in"
    run "$hard" "$work/$name.in" "$work/$name.hard"
    run "$soft" "$work/$name.in" "$work/$name.soft"
    runs=$((runs + 1))
    differences=""
    for f in stdout stderr status matrice.dae matrice.tri; do
      if [ -e "$work/$name.hard/$f" ] || [ -e "$work/$name.soft/$f" ]; then
        cmp -s "$work/$name.hard/$f" "$work/$name.soft/$f" || differences+=" $f"
      fi
    done
    status=$(cat "$work/$name.hard/status")
    statuses[$status]=$((${statuses[$status]:-0} + 1))
    grep -aq 'overflow' "$work/$name.hard/stderr" && overflows=$((overflows + 1))
    grep -aq 'VALORE NON STABILE' "$work/$name.hard/stdout" && unstable=$((unstable + 1))
    if [ -n "$differences" ]; then
      differing=$((differing + 1))
      if ((differing <= 5)); then
        mkdir -p "$kept"
        cp "$work/$name.in" "$kept/$name-seed$seed.in"
        echo "DIFFERS: kind $kind, order $n, seed $seed:$differences; input kept as $kept/$name-seed$seed.in"
      fi
    fi
    rm -rf "$work/$name.hard" "$work/$name.soft" "$work/$name.in"
  done
done

summary=""
for s in $(printf '%s\n' "${!statuses[@]}" | sort -n); do summary+=" status $s: ${statuses[$s]},"; done
echo "== $runs runs each (orders 1-99; kinds: $kinds; seed $seed):${summary%,};" \
  "$overflows stopped by an overflow, $unstable with an unstable value"
if ((differing > 0)); then
  echo "soft_equivalence.sh: $differing of $runs runs differ between $hard and $soft" >&2
  exit 1
fi
echo "== identical: stdout, stderr, exit status, matrice.dae and matrice.tri of every run"
