#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The figures of the documents that follow the program rather than the
# writer: every file name or answer with a version in README.md and docs/
# (a package, an archive, what --version prints) carries the project's
# version, the number of Windows fault runs is that of their script's cases,
# and docs/performance.md's count of report writes and report bytes
# of an order-99 run is what the built program and the strtod floor do now,
# counted with strace on the same seeded input. Without strace or a C
# compiler the count is skipped (status 77), and said so.
#   tests/docs_figures_check.sh SOURCE_DIR build/korap VERSION
set -euo pipefail
top=$1 korap=$(realpath "$2") version=$3
failed=0
fail() { echo "$*"; failed=1; }

# ----- versions -----
while IFS=: read -r file line named; do
  case $named in
    *"$version"*) ;;
    *) fail "$file:$line: $named is not of version $version" ;;
  esac
done < <(cd "$top" && grep -noE 'korap[-_][0-9]+\.[0-9]+\.[0-9]+|`korap [0-9]+\.[0-9]+\.[0-9]+`' README.md docs/*.md || true)

# ----- the Windows fault runs: as many as the cases of their script -----
cases=$(awk '/^cases=\(/ { on = 1; next } on && /^\)/ { on = 0 } on && /^  "/ { n++ } END { print n + 0 }' \
  "$top/tests/windows/fault_runs.sh")
while IFS=: read -r file line said; do
  [ "${said%% *}" = "$cases" ] || fail "$file:$line: '$said', but tests/windows/fault_runs.sh has $cases cases"
done < <(cd "$top" && grep -noE '[0-9]+ fault runs|compares [0-9]+ runs' README.md docs/*.md |
  sed 's/compares //' || true)

# ----- report writes of an order-99 run -----
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
counted=true
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
  echo "strace cannot trace here: the report writes are not counted"
  counted=false
elif ! command -v cc >/dev/null; then
  echo "no C compiler for the floor: the report writes are not counted"
  counted=false
fi
if $counted; then
  cc -O2 -o "$work/gen_input" "$top/bench/gen_input.c"
  cc -O2 -ffp-contract=off -o "$work/floor" "$top/bench/floor.c" -lm
  "$work/gen_input" 99 1 >"$work/input"
  # Writes to a file in the run's own directory: the reports, whether unnamed
  # while written or under a name of their own (strace -y shows the path).
  reportWrites() {  # program; also leaves the run's reports in $work/run
    rm -rf "$work/run" && mkdir "$work/run"
    local run
    run=$(realpath "$work/run")
    (cd "$run" && strace -y -o "$work/trace" -e trace=write "$1" <"$work/input" >/dev/null)
    grep -cE "^write\([0-9]+<$run/" "$work/trace" || true
  }
  floorWrites=$(reportWrites "$work/floor")
  korapWrites=$(reportWrites "$korap")
  reportBytes=$(cat "$work/run/matrice.dae" "$work/run/matrice.tri" | wc -c)
  page=$(tr -s ' \n' '  ' <"$top/docs/performance.md")  # one line: a figure may be cut by a line end
  said=$(grep -oE '\([0-9,]+ writes against stdio.s [0-9,]+\)' <<<"$page" | tr -d ',()' || true)
  [ "$said" = "$korapWrites writes against stdio's $floorWrites" ] ||
    fail "docs/performance.md says (${said:-no count of writes}); the run made $korapWrites writes, the floor $floorWrites"
  saidBytes=$(grep -oE 'writes [0-9,]+ report bytes' <<<"$page" | grep -oE '[0-9,]+' | tr -d , || true)
  [ "$saidBytes" = "$reportBytes" ] ||
    fail "docs/performance.md says ${saidBytes:-no number of} report bytes; the run wrote $reportBytes"
fi

[ $failed = 0 ] || exit 1
$counted || exit 77
echo "versions of $version; $cases Windows fault runs; $korapWrites report writes (the floor $floorWrites) and $reportBytes report bytes, as docs/performance.md says"
