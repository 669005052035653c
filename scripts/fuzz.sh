#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time
# (default 60 s, all targets side by side), starting from its seed corpus in
# fuzz/corpus/<target>. New inputs go to a scratch directory, never into the
# repository. Fails when any target crashes, hangs, leaks or trips a sanitizer;
# the offending input is kept in build-fuzz/artifacts. Usage: fuzz.sh [seconds]
set -euo pipefail
seconds=${1:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
targets=(reader format edit)

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DKORAP_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${KORAP_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$scratch/$t" "$top/fuzz/corpus/$t" >"$scratch/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for k in "${!targets[@]}"; do
  t=${targets[$k]}
  if wait "${pids[$k]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t.log")
    cov=$(grep -a -o 'cov: [0-9]*' "$scratch/$t.log" | tail -1 || true)
    echo "fuzz_$t: $runs executions in $seconds s, $cov, no failure"
  else
    failed=1
    echo "fuzz_$t: FAILED" >&2
    grep -a -v '^#[0-9]' "$scratch/$t.log" | tail -60 >&2
  fi
done
exit $failed
