#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs whole korap runs under valgrind's memcheck: orders 1, 8 and 99, a read
# that fails, a report that cannot be opened, an earlier report replaced, and
# a standard output that takes nothing (/dev/full). Each run must end with its own
# exit status and valgrind must find no invalid access, no use of an
# uninitialised value and no leak. The binary is the one scripts/test.sh builds.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
korap="$top/build/korap"
[ -x "$korap" ] || { echo "memcheck: $korap not built; run scripts/test.sh first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "memcheck: valgrind is not installed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The order, then N x N elements column by column, then the pause's empty answer.
input() {
  awk -v n="$1" 'BEGIN { print n; x = 1; for (k = 0; k < n * n; ++k) { x = x * 16807 % 2147483647; printf "%.9f\n", x / 2147483647 - 0.5 }; print "" }'
}

failed=0
run() {  # name, expected status, setup command, standard output (/dev/null), then the input on stdin
  local name=$1 expected=$2 setup=$3 out=${4:-/dev/null} dir="$scratch/$1"
  mkdir -p "$dir"
  (cd "$dir" && eval "$setup")
  set +e
  (cd "$dir" && valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
     --errors-for-leak-kinds=definite,indirect --track-origins=yes "$korap" >"$out" 2>"$dir/err")
  local status=$?
  set -e
  if [ "$status" -eq "$expected" ]; then
    echo "memcheck $name: clean, status $status"
  else
    failed=1
    echo "memcheck $name: status $status, expected $expected" >&2
    cat "$dir/err" >&2
  fi
}

input 1 | run order-1 0 true
input 8 | run order-8 0 true
input 99 | run order-99 0 true
printf '3\n1\nabc\n' | run failing-read 1 true
input 2 | run failing-open 1 'mkdir matrice.tri'
input 3 | run replacing 0 'printf old >matrice.dae; chmod 0640 matrice.dae'
input 3 | run screen-lost 1 true /dev/full
exit $failed
