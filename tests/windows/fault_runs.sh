#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Bad input and file faults on Windows, against the native build: each case of
# the table below prepares a fresh directory (an existing report that is
# read-only, unreadable and unwritable, a directory or a link to a device in a
# report's place, a directory that may not be written, a full disk, a Ctrl-Z
# line, a bad value, an old report to be replaced, closed standard output, a
# standard output that takes nothing), runs
# the native korap and the Windows korap.exe (under scripts/lib/wine.sh) on the same
# input there, and requires the same standard output, standard error, exit
# status and the same bytes in both report files afterwards. Cases about
# permissions run as the unprivileged user nobody when the script runs as root,
# since root passes every permission check (wine then gets a prefix of nobody's
# own). The full disk is a small file system mounted for the case, which needs
# root too; without root that case is left out, and said so.
#   tests/windows/fault_runs.sh build/korap build-x86_64-w64-mingw32/korap.exe
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1") windows=$(realpath "$2")
wine=$top/scripts/lib/wine.sh
work=$(mktemp -d)
chmod 755 "$work"
trap 'for m in "$work"/native "$work"/windows; do mountpoint -q "$m" && umount "$m"; done; chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT

# The programs are copied where the unprivileged user can reach them, whatever
# the permissions of the directories of the checkout.
# wine.sh goes with the helpers it sources.
mkdir "$work/lib"
cp "$native" "$work/korap"
cp "$windows" "$work/korap.exe"
cp "$wine" "$top/scripts/lib/common.sh" "$work/lib/"
chmod 755 "$work/korap" "$work/korap.exe" "$work/lib" "$work/lib/wine.sh"
chmod 644 "$work/lib/common.sh"
native=$work/korap windows=$work/korap.exe

asUser=()
nobodyPrefix=()
if [ "$(id -u)" = 0 ]; then
  asUser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  mkdir "$work/nobody-wine"
  chown 65534:65534 "$work/nobody-wine"
  nobodyPrefix=(WINEPREFIX="$work/nobody-wine/prefix" HOME="$work/nobody-wine")
fi

# name | input (printf %b text; "order 9" is order 9 with 81 nines) | what the
# directory holds first | how it runs: plain, as nobody, on a file system of
# 4 KiB (a tmpfs mounted for the case: root only), or with standard output
# closed or on /dev/full (then only what it leaves besides is compared)
worked='2\n1\n3\n2\n4\n\n'
cases=(
  "read-only report|$worked|echo old >matrice.dae; chmod 444 matrice.dae|nobody"
  "unreadable unwritable report|$worked|echo old >matrice.dae; chmod 000 matrice.dae|nobody"
  "directory that may not be written|$worked|chmod 555 .|nobody"
  "directory in place of the input report|$worked|mkdir matrice.dae|plain"
  "directory in place of the triangular report|$worked|mkdir matrice.tri|plain"
  "link to a device in place of the input report|order 9|ln -s /dev/full matrice.dae|plain"
  "full disk|order 9|:|small-fs"
  "old long report cut|$worked|head -c 1000000 /dev/zero >matrice.dae|plain"
  "Ctrl-Z line for an element|2\n1\n\x1a\n|:|plain"
  "Ctrl-Z line with CR LF for the order|\x1a\r\n|:|plain"
  "letters for the order|abc\n|:|plain"
  "overflowing determinant|2\n1e300\n0\n0\n1e300\n\n|:|plain"
  "order too large|100\n|:|plain"
  "closed standard output|$worked|:|closed-out"
  "standard output a full device|$worked|:|full-out"
)

run() {  # directory, input file, how, command...
  local dir=$1 input=$2 how=$3
  shift 3
  local user=()
  [ "$how" = nobody ] && user=("${asUser[@]}")
  if [ "$how" = closed-out ]; then
    : >"$dir.stdout"
    (cd "$dir" && "$@" <"$input" >&- 2>"$dir.stderr"; echo $? >"$dir.status") || true
  elif [ "$how" = full-out ]; then
    : >"$dir.stdout"
    (cd "$dir" && "$@" <"$input" >/dev/full 2>"$dir.stderr"; echo $? >"$dir.status") || true
  else
    (cd "$dir" && "${user[@]}" "$@" <"$input" >"$dir.stdout" 2>"$dir.stderr"; echo $? >"$dir.status") || true
  fi
}

# The directory of one side, fresh, holding what the case puts there first.
prepare() {  # side
  local dir=$work/$1
  mountpoint -q "$dir" 2>/dev/null && umount "$dir"
  rm -rf "$dir" "$dir".*
  mkdir "$dir"
  [ "$how" = small-fs ] && mount -t tmpfs -o size=4k tmpfs "$dir"
  [ "$how" = nobody ] && [ ${#asUser[@]} -gt 0 ] && chown 65534:65534 "$dir"
  (cd "$dir" && eval "$setup")
}

runWindows() {
  if [ "$how" = nobody ]; then
    run "$work/windows" "$work/input" "$how" env "${nobodyPrefix[@]}" "$work/lib/wine.sh" "$windows"
  else
    run "$work/windows" "$work/input" "$how" "$wine" "$windows"
  fi
}

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r name input setup how <<<"$c"
  if [ "$input" = "order 9" ]; then
    printf '9\n%.0s' {1..82} >"$work/input"
  else
    printf '%b' "$input" >"$work/input"
  fi
  if [ "$how" = small-fs ] && [ "$(id -u)" != 0 ]; then
    echo "left out: $name (needs root to mount a small file system)"
    continue
  fi
  prepare native
  prepare windows
  run "$work/native" "$work/input" "$how" "$native"
  runWindows
  # A run that left no byte on standard output or error, where the native one
  # wrote its title screen, never started: wine failed to start it (rarely,
  # under load). It is started once more, and said so.
  if [ ! -s "$work/windows.stdout" ] && [ ! -s "$work/windows.stderr" ] && [ -s "$work/native.stdout" ]; then
    echo "restarted: $name (wine started nothing)"
    prepare windows
    runWindows
  fi
  differences=""
  for f in stdout stderr status; do
    cmp -s "$work/native.$f" "$work/windows.$f" || differences+=" $f"
  done
  for f in matrice.dae matrice.tri; do
    a=$work/native/$f b=$work/windows/$f
    if [ -L "$a" ] || [ -d "$a" ]; then
      [ "$(stat -c %F "$a")" = "$(stat -c %F "$b")" ] || differences+=" $f"
    elif [ -e "$a" ] || [ -e "$b" ]; then
      chmod u+r "$a" "$b" 2>/dev/null || true
      cmp -s "$a" "$b" || differences+=" $f"
    fi
  done
  for side in native windows; do
    if mountpoint -q "$work/$side"; then umount "$work/$side"; fi
  done
  outcome="status $(cat "$work/native.status"), $(tr -d '\r' <"$work/native.stderr" | sed -n 2p)"
  if [ -n "$differences" ]; then
    echo "DIFFERS: $name ($outcome):$differences"
    failed=1
  else
    echo "same: $name ($outcome)"
  fi
done
exit $failed
