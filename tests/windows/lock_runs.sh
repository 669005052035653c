#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs of the Windows build that meet in one folder, under wine (two wine
# programs of one prefix share its wineserver, and so its named mutexes):
# pairs of korap.exe runs of orders 99 and 98 started together must leave the
# two reports of one of them, each run's screen and status those of the native
# build alone; a run in a folder whose lock the probe holds
# (tests/os/windows_lock_probe.cpp, the program's own lock code) must write
# nothing while it is held, say once that it waits, then give the native run's
# screen and reports; and a run after a holder killed with SIGKILL must not
# wait at all.
#   tests/windows/lock_runs.sh build/korap build-x86_64-w64-mingw32/korap.exe \
#     build-x86_64-w64-mingw32/tests/os_windows_lock_probe.exe
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1") windows=$(realpath "$2") probe=$(realpath "$3")
wine=$top/scripts/lib/wine.sh
pairs=${KORAP_LOCK_PAIRS:-10}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
notice=$'\r\nin attesa: un\'altra esecuzione sta scrivendo i rapporti in questa cartella\r\n'

# The order, then N x N elements column by column, then the pause's empty answer.
input() {
  awk -v n="$1" 'BEGIN { print n; x = 7; for (k = 0; k < n * n; ++k) { x = x * 16807 % 2147483647; printf "%.9f\n", x / 2147483647 - 0.5 }; print "" }'
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# Says what a part checked, and whether it held.
summary() {  # failures before the part, what it checked
  if [ "$failures" -eq "$1" ]; then echo "same: $2"; else echo "DIFFERS: $2"; fi
}

# The native runs alone: what each Windows run must give.
for order in 99 98 3; do
  input "$order" >"$work/in$order"
  mkdir "$work/ref$order"
  (cd "$work/ref$order" && "$native" <"$work/in$order" >"$work/ref$order.out" 2>"$work/ref$order.err")
done

# Waits until file holds "held" (the probe has the lock), at most 60 s.
awaitHeld() {  # file
  for _ in $(seq 600); do
    grep -q held "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Pairs started together behind one gate.
mkfifo "$work/gate"
before=$failures
mixed=0
for pair in $(seq "$pairs"); do
  dir=$work/pair$pair
  mkdir "$dir"
  for order in 99 98; do
    (cd "$dir" && (cat "$work/gate" >/dev/null; cat "$work/in$order") | "$wine" "$windows" >"$dir.out$order" \
      2>"$dir.err$order"; echo $? >"$dir.status$order") &
  done
  sleep 2  # both wine programs started and waiting for their input by now
  : >"$work/gate"
  wait
  owner=""
  for order in 99 98; do
    [ "$(cat "$dir.status$order")" = 0 ] || fail "pair $pair: order $order ended with $(cat "$dir.status$order")"
    cmp -s "$dir.out$order" "$work/ref$order.out" || fail "pair $pair: order $order's screen is not the native one"
    err=$(cat "$dir.err$order"; echo x)
    [ "$err" = x ] || [ "$err" = "${notice}x" ] || fail "pair $pair: order $order's standard error: ${err%x}"
    cmp -s "$dir/matrice.dae" "$work/ref$order/matrice.dae" && owner=$order
  done
  if [ -z "$owner" ]; then
    fail "pair $pair: matrice.dae is neither run's"
  elif ! cmp -s "$dir/matrice.tri" "$work/ref$owner/matrice.tri"; then
    fail "pair $pair: matrice.tri is not the order-$owner run's, whose matrice.dae is there"
    mixed=$((mixed + 1))
  fi
  [ "$(cd "$dir" && ls -A | tr '\n' ' ')" = "matrice.dae matrice.tri " ] || fail "pair $pair: $(ls -A "$dir")"
done
summary "$before" "$pairs pairs started together, $mixed mixed"

# A folder held by the probe, then given up: the run waits, says so once,
# then runs as alone.
before=$failures
dir=$work/held
mkdir "$dir"
mkfifo "$work/release"
(cd "$dir" && "$wine" "$probe" <"$work/release" >"$work/probe.out") &
exec 7>"$work/release"
awaitHeld "$work/probe.out" || fail "the probe never took the lock"
(cd "$dir" && "$wine" "$windows" <"$work/in3" >"$dir.out" 2>"$dir.err"; echo $? >"$dir.status") &
runner=$!
sleep 4
[ -z "$(ls -A "$dir")" ] || fail "a report was begun while the folder was held: $(ls -A "$dir")"
kill -0 "$runner" 2>/dev/null || fail "the run did not wait for the folder"
echo >&7
exec 7>&-
wait
[ "$(cat "$dir.status")" = 0 ] || fail "the waiting run ended with $(cat "$dir.status")"
cmp -s "$dir.out" "$work/ref3.out" || fail "the waiting run's screen is not the native one"
[ "$(cat "$dir.err"; echo x)" = "${notice}x" ] || fail "the waiting run's standard error: $(cat "$dir.err")"
for f in matrice.dae matrice.tri; do cmp -s "$dir/$f" "$work/ref3/$f" || fail "the waiting run's $f"; done
summary "$before" "a run in a held folder waits, says so once, then runs as alone"

# A holder killed while it holds the lock: the next run does not wait.
before=$failures
dir=$work/killed
mkdir "$dir"
rm -f "$work/probe.out"
mkfifo "$work/never"
exec 8<>"$work/never"  # open for both, so the probe's input never ends
(cd "$dir" && exec "$wine" "$probe" <"$work/never" >"$work/probe.out") &
holder=$!
awaitHeld "$work/probe.out" || fail "the probe never took the lock"
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
exec 8>&-
start=$SECONDS
(cd "$dir" && "$wine" "$windows" <"$work/in3" >"$dir.out" 2>"$dir.err") || fail "the run after a killed holder failed"
[ ! -s "$dir.err" ] || fail "the run after a killed holder waited: $(cat "$dir.err")"
cmp -s "$dir.out" "$work/ref3.out" || fail "the run after a killed holder: its screen is not the native one"
summary "$before" "the run after a killed holder does not wait ($((SECONDS - start)) s)"
[ "$failures" -eq 0 ]
