#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs them all side by side, each
# from its seed corpus in fuzz/corpus/<target>: the keyboard reader, the format
# parser with the formatted write, the field editors, and the whole program
# (fuzz/run_fuzz.cpp). New inputs go to a scratch directory, never into the
# repository. Fails when any target crashes, hangs, leaks or trips a sanitizer;
# the offending input is kept in build-fuzz/artifacts.
#
#   fuzzing.sh           every target to 10^7 executions on 8 cores or more,
#                        to 10^7 x cores / 8 on fewer (CI, whose budget a 2-core
#                        machine must also meet); a target that has not got
#                        there within KORAP_FUZZ_CAP seconds (default 900)
#                        fails the run
#   fuzzing.sh SECONDS   every target for that long, however many executions
#
# Eight processes (workers) run at a time, each with a seed of its own, the
# slower targets with several at the start. A worker runs a slice of its
# target's executions on the target's shared scratch corpus; when it ends, a new
# slice goes to whichever target has most executions left. So no target waits
# for its slowest worker (the whole-program target's inputs differ in cost by a
# factor of ten from one seed's corpus to another's), and the cores of a target
# that is done go to those that are not. The executions printed are the sum
# over a target's workers.
# The cores are those the machine grants (common.sh's usableCores). A machine
# may still give the workers less than it shows, a shared host for one: each
# worker's processor time is measured, and a target stopped by the cap is held
# to its count scaled by the share of a core its workers really had against
# the share those cores allow the workers that run at once (eight), which is
# the count the rule above asks of a machine of the cores really given. A
# target whose workers had all they were due and still fell short fails, as
# ever.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
build="$top/build-fuzz"
targets=(reader format edit run)
declare -A workers=([reader]=1 [format]=1 [edit]=2 [run]=4)
# 10^7 executions take about 3 minutes on 8 cores and over 20 on 2, more than a
# 2-core machine's share of the CI budget: there the count shrinks with the
# cores, and the time stays about the same.
goal=$((cores >= 8 ? 10000000 : 10000000 * cores / 8))
cap=${KORAP_FUZZ_CAP:-900}
seconds=${1:-}

CC=clang CXX=clang++ configure "$build" -DKORAP_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"
for t in "${targets[@]}"; do mkdir -p "$scratch/$t"; done

declare -A failed executions assigned cpu wall slice target_of runs_of worker_of
count=0  # workers started, also each one's seed
start=$SECONDS

# launch TARGET RUNS: one worker; RUNS empty for a timed run. TARGET-K.cpu
# gets the worker's wall time (the subshell's SECONDS) and the times builtin's
# two lines, the subshell's own times and then its child's, the worker's user
# and system time.
launch() {
  local t=$1 runs=$2 limit
  count=$((count + 1))
  if [ -z "$runs" ]; then
    limit=(-max_total_time="$seconds")
  else
    limit=(-runs="$runs" -max_total_time=$((cap - (SECONDS - start))))
    assigned[$t]=$((${assigned[$t]:-0} + runs))
  fi
  (
    SECONDS=0
    status=0
    "$build/fuzz/fuzz_$t" "${limit[@]}" -seed="$count" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$scratch/$t" "$top/fuzz/corpus/$t" >"$scratch/$t-$count.log" 2>&1 ||
      status=$?
    { echo "$SECONDS"; times; } >"$scratch/$t-$count.cpu"
    exit $status
  ) &
  target_of[$!]=$t
  runs_of[$!]=$runs
  worker_of[$!]=$count
}

# milliseconds TEXT: "1m2.345s" as milliseconds.
milliseconds() {
  local m=${1%%m*} s=${1#*m}
  s=${s%s}
  echo $((10#$m * 60000 + 10#${s%.*} * 1000 + 10#${s#*.}))
}

# The target with most executions neither done nor given to a worker, and
# how many, if any is left and none of its workers failed.
neediest() {
  local t best="" most=0 left
  for t in "${targets[@]}"; do
    [ -z "${failed[$t]:-}" ] || continue
    left=$((goal - ${executions[$t]:-0} - ${assigned[$t]:-0}))
    if ((left > most)); then best=$t most=$left; fi
  done
  [ -z "$best" ] || echo "$best $most"
}

# The first slices: a quarter of a target's executions shared among its first
# workers, so the later slices can go where they are needed.
for t in "${targets[@]}"; do
  n=${workers[$t]}
  slice[$t]=$(((goal + 4 * n - 1) / (4 * n)))
  for ((k = 1; k <= n; ++k)); do
    if [ -n "$seconds" ]; then launch "$t" ""; else launch "$t" "${slice[$t]}"; fi
  done
done

running=$count
while ((running > 0)); do
  status=0
  wait -n -p pid || status=$?
  running=$((running - 1))
  t=${target_of[$pid]}
  k=${worker_of[$pid]}
  log=$scratch/$t-$k.log
  [ -z "${runs_of[$pid]}" ] || assigned[$t]=$((assigned[$t] - runs_of[$pid]))
  {
    read -r seconds_
    read -r _ _
    read -r user system
  } <"$scratch/$t-$k.cpu"
  cpu[$t]=$((${cpu[$t]:-0} + $(milliseconds "$user") + $(milliseconds "$system")))
  wall[$t]=$((${wall[$t]:-0} + seconds_ * 1000))
  if ((status == 0)); then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    executions[$t]=$((${executions[$t]:-0} + ${runs:-0}))
  else
    failed[$t]=1
    echo "fuzz_$t (worker $k): FAILED" >&2
    grep -a -v '^#[0-9]' "$log" | tail -60 >&2
  fi
  # A new slice, while time is left.
  [ -z "$seconds" ] || continue
  ((SECONDS - start < cap - 10)) || continue
  read -r next left <<<"$(neediest)"
  [ -n "$next" ] || continue
  launch "$next" $((left < slice[$next] ? left : slice[$next]))
  running=$((running + 1))
done
elapsed=$((SECONDS - start))

# The share of a core each worker may have: the granted cores over the workers
# that run at once.
atOnce=0
for t in "${targets[@]}"; do atOnce=$((atOnce + workers[$t])); done
expected=$((cores >= atOnce ? 1000 : cores * 1000 / atOnce))

status=0
for t in "${targets[@]}"; do
  cov=$(cat "$scratch/$t"-*.log | grep -a -o "cov: [0-9]*" | sort -t' ' -k2 -n | tail -1 || true)
  if [ -n "${failed[$t]:-}" ]; then
    status=1
    continue
  fi
  # The share of a core each worker had, in thousandths, against the share the
  # granted cores allow the workers; the count is held to the ratio of the
  # two, at most the whole goal.
  share=1000
  ((${wall[$t]:-0} == 0)) || share=$((cpu[$t] * 1000 / wall[$t]))
  held=$goal
  [ -n "$seconds" ] || ((executions[$t] >= goal)) || ((share >= expected)) || held=$((goal * share / expected))
  if [ -z "$seconds" ] && ((executions[$t] < held)); then
    status=1
    echo "fuzz_$t: FAILED: ${executions[$t]} of $held executions within the cap of $cap s" \
      "(of $goal, its workers having $share/1000 of a core each, $expected/1000 expected)" >&2
  elif ((held < goal)); then
    echo "fuzz_$t: ${executions[$t]} executions in $elapsed s, $cov, no failure;" \
      "stopped by the cap with $share/1000 of a core a worker where $expected/1000 were expected," \
      "so held to $held of $goal"
  else
    echo "fuzz_$t: ${executions[$t]} executions in $elapsed s, $cov, no failure"
  fi
done
exit $status
