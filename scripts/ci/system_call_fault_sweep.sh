#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A sweep of single system-call faults over whole runs: strace makes the K-th
# call of one kind fail with one error (open, write, close, rename, link,
# chmod, chown, sync, stat, read, unlink and the directory's flock; EIO,
# ENOSPC, EDQUOT, EACCES, EPERM, EINTR, EAGAIN, ENOLCK and others, as fits each
# call) in runs of order 3 and 99, each in a directory that holds private
# (0600) reports of an earlier run.
# After every run: status 0 only with both reports the complete new ones and
# nothing on standard error; any other status only with a failure report on
# standard error, and each report then the earlier one or the complete new
# one, never partial; an interrupted call (EINTR) must never fail the run, nor
# must a directory that cannot be locked (the run goes on without it); no
# file beside the two reports; neither report's permission bits wider than
# 0600; no run that hangs (each has 30 s). The calls are those of the program,
# not of the dynamic loader before it, counted in a clean run; where a kind
# has more calls than KORAP_SWEEP_SAMPLES (default 200), that many are taken,
# spread evenly, with the first and the last. The binary is the one
# scripts/test.sh builds. Prints the number of runs and what failed.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
korap="$top/build/korap"
samples=${KORAP_SWEEP_SAMPLES:-200}
[ -x "$korap" ] || { echo "fault_sweep: $korap not built; run scripts/test.sh first" >&2; exit 1; }
command -v strace >/dev/null || { echo "fault_sweep: strace is not installed" >&2; exit 1; }

scratch=$(mktemp -d /tmp/korap-sweep.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# The order, then N x N elements column by column, then the pause's empty answer.
input() {
  awk -v n="$1" 'BEGIN { print n; x = 7; for (k = 0; k < n * n; ++k) { x = x * 16807 % 2147483647; printf "%.9f\n", x / 2147483647 - 0.5 }; print "" }'
}

calls=openat,write,close,rename,linkat,fchmod,fchown,fsync,newfstatat,read,unlink,flock
errorsFor() {
  case $1 in
    openat) echo EACCES EIO EINTR ENOSPC EMFILE ;;
    write) echo EIO ENOSPC EDQUOT EINTR EAGAIN ;;
    close) echo EIO EINTR ;;
    rename) echo EIO EACCES EINTR ENOSPC EXDEV ;;
    linkat) echo EIO EACCES EINTR ENOSPC EEXIST ;;
    fchmod | fchown) echo EPERM EIO EINTR ;;
    fsync) echo EIO ENOSPC EDQUOT EINTR ;;
    newfstatat) echo EIO EACCES EINTR ENOENT ;;
    read) echo EIO EINTR EAGAIN ;;
    unlink) echo EIO EACCES EINTR ;;
    flock) echo ENOLCK EINVAL EBADF EINTR EAGAIN ;;  # EAGAIN: held by another run (EWOULDBLOCK)
  esac
}

plantEarlierReports() {  # dir
  printf 'the input report of an earlier run\r\n' >"$1/matrice.dae"
  printf 'the triangular report of an earlier run\r\n' >"$1/matrice.tri"
  chmod 0600 "$1/matrice.dae" "$1/matrice.tri"
}

for order in 3 99; do
  mkdir -p "$scratch/$order/ref" "$scratch/$order/trace"
  input "$order" >"$scratch/$order/input"
  (cd "$scratch/$order/ref" && "$korap" <../input >/dev/null)
  (cd "$scratch/$order/trace" && plantEarlierReports . &&
    strace -f -o ../calls -e trace="$calls" "$korap" <../input >/dev/null)
  printf 'the input report of an earlier run\r\n' >"$scratch/$order/old.dae"
  printf 'the triangular report of an earlier run\r\n' >"$scratch/$order/old.tri"
done

# One case a line: order, call, error, K. A kind's calls start with the first
# that is the program's: a report's name looked at, or standard input read.
cases=$scratch/cases
for order in 3 99; do
  awk -v calls="$calls" -v samples="$samples" -v order="$order" '
    BEGIN { n = split(calls, kind, ","); for (i = 1; i <= n; ++i) wanted[kind[i]] = 1 }
    { rest = $0; sub(/^[0-9]+ +/, "", rest)
      name = rest; sub(/\(.*/, "", name)
      if (!(name in wanted)) next
      count[name]++
      if (!started && (rest ~ /matrice\./ || rest ~ /^read\(0,/)) started = 1
      if (started && !(name in first)) first[name] = count[name] }
    END { for (name in first) {
            lo = first[name]; hi = count[name]; span = hi - lo + 1
            if (span <= samples) { for (k = lo; k <= hi; ++k) print order, name, k }
            else for (s = 0; s < samples; ++s) print order, name, lo + int(s * (span - 1) / (samples - 1)) } }
  ' "$scratch/$order/calls"
done | sort -u | while read -r order name k; do
  for error in $(errorsFor "$name"); do echo "$order $name $error $k"; done
done >"$cases"

# Runs one case and prints nothing when every check holds, else what failed.
runCase() {
  local order=$1 name=$2 error=$3 k=$4
  local dir="$scratch/run.$order.$name.$error.$k"
  mkdir "$dir"
  plantEarlierReports "$dir"
  local status=0
  (cd "$dir" && exec timeout 30 strace -f -o /dev/null -e inject="$name:error=$error:when=$k" "$korap" \
    <"$scratch/$order/input" >/dev/null 2>"$dir.err") || status=$?
  local what="order $order, $name call $k fails with $error: status $status"
  local problems=""
  [ "$status" -ne 124 ] || problems+=" hung;"
  local ref="$scratch/$order/ref" old="$scratch/$order/old"
  for report in dae tri; do
    local file="$dir/matrice.$report"
    if [ "$status" -eq 0 ]; then
      cmp -s "$file" "$ref/matrice.$report" || problems+=" status 0 but matrice.$report is not the new one;"
    elif ! cmp -s "$file" "$ref/matrice.$report" && ! cmp -s "$file" "$old.$report"; then
      problems+=" matrice.$report is neither the earlier nor the new one;"
    fi
    [ ! -e "$file" ] || [ $(($(stat -c '0%a' "$file") & ~0600)) -eq 0 ] ||
      problems+=" matrice.$report is $(stat -c %a "$file"), wider than 600;"
  done
  if [ "$status" -eq 0 ]; then
    [ ! -s "$dir.err" ] || problems+=" status 0 with a standard error;"
  elif ! grep -q 'run-time error' "$dir.err"; then
    problems+=" no failure report on standard error;"
  fi
  [ "$error" != EINTR ] || [ "$status" -eq 0 ] || problems+=" an interrupted call failed the run;"
  [ "$name" != flock ] || [ "$status" -eq 0 ] || problems+=" a refused lock failed the run;"
  local names
  names=$(cd "$dir" && ls -A | tr '\n' ' ')
  [ "$names" = "matrice.dae matrice.tri " ] || problems+=" the directory holds: $names;"
  [ -z "$problems" ] || echo "FAILED $what:$problems $(tr '\r\n' '  ' <"$dir.err")"
  rm -rf "$dir" "$dir.err"
}

start=$SECONDS
total=$(wc -l <"$cases")
results=$scratch/results
: >"$results"
running=0
while read -r order name error k; do
  runCase "$order" "$name" "$error" "$k" >>"$results" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done <"$cases"
wait
failed=$(grep -c '^FAILED' "$results" || true)
echo "fault sweep: $total single faults at orders 3 and 99, $failed failed, in $((SECONDS - start)) s"
cat "$results"
[ "$failed" -eq 0 ]
