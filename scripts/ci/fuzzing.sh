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
# The slower targets run as several processes (workers) with seeds of their
# own that share the executions out, so all reach their count in about the
# same time; the executions printed are the sum over a target's workers.
# The cores are those the machine grants (common.sh's usableCores). A machine
# may still give the workers less than it shows, a shared host for one: each
# worker's processor time is measured, and a target stopped by the cap is held
# to its count scaled by the share of a core its workers really had, which is
# the count the rule above asks of a machine of that many cores. A target
# whose workers had whole cores and still fell short fails, as ever.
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
pids=() logs=()
start=$SECONDS
for t in "${targets[@]}"; do
  n=${workers[$t]}
  for ((k = 1; k <= n; ++k)); do
    mkdir -p "$scratch/$t-$k"
    if [ -n "$seconds" ]; then
      limit=(-max_total_time="$seconds")
    else
      limit=(-runs=$(((goal + n - 1) / n)) -max_total_time="$cap")
    fi
    # The subshell's times builtin gives the worker's user and system time, and
    # SECONDS its wall time, in "$t-$k.cpu".
    (
      SECONDS=0
      status=0
      "$build/fuzz/fuzz_$t" "${limit[@]}" -seed="$k" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$t-" "$scratch/$t-$k" "$top/fuzz/corpus/$t" >"$scratch/$t-$k.log" 2>&1 ||
        status=$?
      echo "$SECONDS $(times | tail -1)" >"$scratch/$t-$k.cpu"
      exit $status
    ) &
    pids+=($!)
    logs+=("$t-$k")
  done
done

# seconds TEXT: "1m2.345s" as milliseconds.
milliseconds() {
  local m=${1%%m*} s=${1#*m}
  s=${s%s}
  echo $((10#$m * 60000 + 10#${s%.*} * 1000 + 10#${s#*.}))
}

declare -A failed executions cpu wall
for k in "${!pids[@]}"; do
  log=${logs[$k]}
  t=${log%-*}
  if wait "${pids[$k]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$log.log")
    executions[$t]=$((${executions[$t]:-0} + ${runs:-0}))
    read -r seconds_ user system <"$scratch/$log.cpu"
    cpu[$t]=$((${cpu[$t]:-0} + $(milliseconds "$user") + $(milliseconds "$system")))
    wall[$t]=$((${wall[$t]:-0} + seconds_ * 1000))
  else
    failed[$t]=1
    echo "fuzz_$t (worker ${log##*-}): FAILED" >&2
    grep -a -v '^#[0-9]' "$scratch/$log.log" | tail -60 >&2
  fi
done
elapsed=$((SECONDS - start))

status=0
for t in "${targets[@]}"; do
  cov=$(cat "$scratch/$t"-*.log | grep -a -o 'cov: [0-9]*' | sort -t' ' -k2 -n | tail -1 || true)
  if [ -n "${failed[$t]:-}" ]; then
    status=1
    continue
  fi
  # The share of a core each worker had, in thousandths, at most a whole one.
  share=1000
  ((${wall[$t]:-0} == 0)) || share=$((cpu[$t] * 1000 / wall[$t]))
  ((share <= 1000)) || share=1000
  held=$goal
  [ -n "$seconds" ] || ((executions[$t] >= goal)) || held=$((goal * share / 1000))
  if [ -z "$seconds" ] && ((executions[$t] < held)); then
    status=1
    echo "fuzz_$t: FAILED: ${executions[$t]} of $held executions within the cap of $cap s" \
      "(of $goal, its workers having $share/1000 of a core each)" >&2
  elif ((held < goal)); then
    echo "fuzz_$t: ${executions[$t]} executions (${workers[$t]} worker(s)) in $elapsed s, $cov, no failure;" \
      "stopped by the cap with $share/1000 of a core a worker, so held to $held of $goal"
  else
    echo "fuzz_$t: ${executions[$t]} executions (${workers[$t]} worker(s)) in $elapsed s, $cov, no failure"
  fi
done
exit $status
