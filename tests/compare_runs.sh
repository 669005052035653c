#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole runs of one korap against another, byte for byte: the reference (the
# native x86-64 build) and a candidate (another arithmetic, another machine,
# another system) each run the same seeded matrices of every order from 1 to 99,
# in every kind of tests/soft_equivalence_input.c, each run in a fresh directory
# of its own with the same minimal environment. Standard output, standard
# error, the exit status and both report files must be identical. The candidate
# may be started through a launcher (an emulator, with its arguments) given
# after it; CANDIDATE_ENV adds NAME=value words to the candidate's environment
# only (what the launcher needs, such as a private prefix). The inputs of the
# first runs that differ are kept in KEPT (default build-compare/differing-inputs)
# and named. Runs go as many at a time as scripts/lib/common.sh gives jobs.
# Fails when a program is missing, when the two are the same file, or when any
# run differs.
#
#   tests/compare_runs.sh build/korap build-soft/korap
#   tests/compare_runs.sh build/korap build-aarch64-linux-gnu/korap qemu-aarch64 -L /usr/aarch64-linux-gnu
#   SEED=7 KINDS="wide singular" tests/compare_runs.sh build/korap build-i686-linux-gnu/korap
#   CANDIDATE_ENV="WINEPREFIX=/tmp/p WINEDEBUG=-all" tests/compare_runs.sh build/korap build-w64/korap.exe wine64
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"
if (($# < 2)); then
  echo "usage: $0 REFERENCE CANDIDATE [LAUNCHER [ARGUMENT...]]" >&2
  exit 2
fi
for program in "$1" "$2"; do
  [ -f "$program" ] || { echo "compare_runs.sh: no program $program" >&2; exit 1; }
done
reference=$(realpath "$1") candidate=$(realpath "$2")
shift 2
launcher=("$@")
read -r -a candidateEnv <<<"${CANDIDATE_ENV:-}"
seed=${SEED:-1}
kinds=${KINDS:-small large integer singular wide nearone}
kept=${KEPT:-$top/build-compare/differing-inputs}
if cmp -s "$reference" "$candidate"; then
  echo "compare_runs.sh: $reference and $candidate are the same program" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/input" "$top/tests/soft_equivalence_input.c" -lm

# One run: the program in an empty directory, everything it leaves kept there.
run() {  # directory, input, environment words..., --, command...
  local dir=$1 input=$2
  shift 2
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  mkdir "$dir"
  (cd "$dir" && env -i PATH=/usr/bin:/bin HOME="$dir" "${env[@]}" "$@" <"$input" >stdout 2>stderr; echo $? >status) || true
}

# Both runs of one case; the result line is "name status differences..." and
# the runs' directories go once compared.
compareCase() {  # kind, order
  local name=$1-$2
  "$work/input" "$1" "$2" "$seed" >"$work/$name.in"
  run "$work/$name.ref" "$work/$name.in" -- "$reference"
  run "$work/$name.cand" "$work/$name.in" "${candidateEnv[@]}" -- "${launcher[@]}" "$candidate"
  # Every run of korap writes its title screen first, so a candidate that left
  # no byte on standard output or error never ran: its launcher failed to start
  # it (wine does, rarely, under load). Such a run is started again, at most
  # twice, and counted; one that then runs is compared like any other.
  local restarts=0
  while [ ! -s "$work/$name.cand/stdout" ] && [ ! -s "$work/$name.cand/stderr" ] &&
    [ -s "$work/$name.ref/stdout" ] && ((restarts < 2)); do
    restarts=$((restarts + 1))
    rm -rf "$work/$name.cand"
    run "$work/$name.cand" "$work/$name.in" "${candidateEnv[@]}" -- "${launcher[@]}" "$candidate"
  done
  echo "$restarts" >"$work/$name.restarts"
  local differences="" f
  for f in stdout stderr status matrice.dae matrice.tri; do
    if [ -e "$work/$name.ref/$f" ] || [ -e "$work/$name.cand/$f" ]; then
      cmp -s "$work/$name.ref/$f" "$work/$name.cand/$f" || differences+=" $f"
    fi
  done
  local overflow=0 unstable=0
  grep -aq 'overflow' "$work/$name.ref/stderr" && overflow=1
  grep -aq 'VALORE NON STABILE' "$work/$name.ref/stdout" && unstable=1
  echo "$name $(cat "$work/$name.ref/status") $overflow $unstable$differences" >"$work/$name.result"
  [ -z "$differences" ] && rm -rf "$work/$name.ref" "$work/$name.cand" "$work/$name.in"
  return 0
}

names=()
for kind in $kinds; do
  for ((n = 1; n <= 99; n++)); do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    compareCase "$kind" "$n" &
    names+=("$kind-$n")
  done
done
wait

runs=0 differing=0 overflows=0 unstable=0 restarted=0
declare -A statuses=()
for name in "${names[@]}"; do
  read -r _ status overflow unstableFlag differences <"$work/$name.result" || true
  restarted=$((restarted + $(cat "$work/$name.restarts")))
  runs=$((runs + 1))
  statuses[$status]=$((${statuses[$status]:-0} + 1))
  overflows=$((overflows + overflow)) unstable=$((unstable + unstableFlag))
  if [ -n "${differences:-}" ]; then
    differing=$((differing + 1))
    if ((differing <= 5)); then
      mkdir -p "$kept"
      cp "$work/$name.in" "$kept/$name-seed$seed.in"
      echo "DIFFERS: ${name%-*}, order ${name##*-}, seed $seed: $differences; input kept as $kept/$name-seed$seed.in"
    fi
  fi
done

summary=""
for s in $(printf '%s\n' "${!statuses[@]}" | sort -n); do summary+=" status $s: ${statuses[$s]},"; done
echo "== $runs runs each (orders 1-99; kinds: $kinds; seed $seed):${summary%,};" \
  "$overflows stopped by an overflow, $unstable with an unstable value"
((restarted == 0)) || echo "== $restarted starts of the candidate that ran nothing, started again"
if ((differing > 0)); then
  echo "compare_runs.sh: $differing of $runs runs differ between $reference and ${launcher[*]} $candidate" >&2
  exit 1
fi
echo "== identical to $reference: stdout, stderr, exit status, matrice.dae and matrice.tri of every run of" \
  "${launcher[*]:+${launcher[*]} }$candidate"
