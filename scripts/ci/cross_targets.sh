#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every cross target, built and checked here: for each target named (default:
# all Linux targets of cmake/toolchains), the program and its tests are built in
# build-TARGET with cmake/toolchains/TARGET.cmake, ctest runs the tests through
# the toolchain's CMAKE_CROSSCOMPILING_EMULATOR, and tests/compare_runs.sh runs
# the seeded whole runs of orders 1 to 99 through the same emulator against the
# native build (build/korap, built here if missing), byte for byte. Targets are
# built and checked in parallel, KORAP_JOBS jobs shared among them;
# each one's log is build-TARGET/cross.log, shown when it fails.
#
#   scripts/ci/cross_targets.sh                                  # every Linux target
#   scripts/ci/cross_targets.sh aarch64-linux-gnu s390x-linux-gnu
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
if (($# == 0)); then set -- aarch64-linux-gnu s390x-linux-gnu i686-linux-gnu arm-linux-gnueabihf; fi
perTarget=$(((jobs + $# - 1) / $#))

configure "$top/build" >/dev/null
cmake --build "$top/build" --target korap -j"$jobs" >/dev/null

# One target, from configuration to the whole runs; its output goes to its log.
checkTarget() {  # target
  local target=$1 dir=$top/build-$1
  configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$target.cmake" -DKORAP_TESTS=ON
  cmake --build "$dir" -j"$perTarget"
  # wine now and then fails to start a program at all (no output, a failure
  # within milliseconds, passing when run again): under wine a failed test is
  # run a second time, and only a second failure counts.
  local again=()
  [[ $target != *mingw* ]] || again=(--repeat until-pass:2)
  ctest --test-dir "$dir" --output-on-failure -j"$perTarget" "${again[@]}"
  # The emulator as the toolchain gave it, one word a line (none: runs directly).
  local launcher=()
  mapfile -t launcher <"$dir/launcher.txt"
  local program=$dir/korap
  [ -f "$program" ] || program=$dir/korap.exe
  KORAP_JOBS=$perTarget KEPT=$dir/differing-inputs bash "$top/tests/compare_runs.sh" "$top/build/korap" "$program" \
    "${launcher[@]}"
}

pids=() failed=0
for target in "$@"; do
  [ -f "$top/cmake/toolchains/$target.cmake" ] || { echo "cross_targets.sh: no toolchain file for $target" >&2; exit 2; }
  mkdir -p "$top/build-$target"
  (checkTarget "$target" >"$top/build-$target/cross.log" 2>&1) &
  pids+=($!)
done
for k in "${!pids[@]}"; do
  target=${@:k+1:1}
  if wait "${pids[$k]}"; then
    echo "== $target: $(grep -h 'tests passed' "$top/build-$target/cross.log" | tail -1); $(grep -h '^== [0-9]* runs' "$top/build-$target/cross.log")"
  else
    failed=1
    echo "==== $target failed; its log, build-$target/cross.log:" >&2
    tail -n 60 "$top/build-$target/cross.log" >&2
  fi
done
exit $failed
