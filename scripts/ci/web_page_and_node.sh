#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web row, as CI checks it: the program built with emscripten
# (scripts/web.sh --build) must give the native build's bytes. First the
# digits: the digits probe, which prints the digits of some 400,000 doubles
# through the web row's stand-in for std::to_chars, under node against the
# native probe. Then the seeded whole runs of orders 1 to 99 under node against
# the native build (tests/compare_runs.sh: screens, standard error, statuses and
# both reports), and a few runs whose standard output is full or whose reader
# leaves early, which must fail as natively. Then the page in headless
# chromium (tests/web/browser_test.js, with puppeteer-core from
# tests/web/package-lock.json, installed with npm ci into build-web/npm-test):
# the worked example and an order-12 run typed into
# its terminal, an order-9 file given to its file input and then an order-99
# file that stops on an overflow, a command at the pause and Ctrl-D at the
# first read, each compared with the native program's screen on an 80 x 25
# UTF-8 terminal, its status and its reports as downloaded from the page (one
# run after the other, so each replaces the reports of the one before, or
# keeps them, as natively), with axe-core at the start, the pause, a result and
# after a failure; then tests/web/access_test.js: the bytes of a first visit,
# the worked example by keyboard alone, offline after a reload and on a
# 390 x 844 touch screen, and the page opened from the disk; and the server's
# compression and busy port (tests/web/serve_test.js). Screenshots in
# build-web/browser/.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
out=$top/build-web
node=$(command -v node)

configure "$top/build" -DKORAP_TESTS=ON >/dev/null
cmake --build "$top/build" --target korap textio_digits_probe web_native_screen -j"$jobs" >/dev/null
KORAP_JOBS=$jobs bash "$top/scripts/web.sh" --build
echo "== built in $SECONDS s"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$top/build/tests/textio_digits_probe" >"$work/native.digits"
"$node" "$out/digits_probe.js" >"$work/web.digits"
if ! cmp "$work/native.digits" "$work/web.digits"; then
  diff "$work/native.digits" "$work/web.digits" | head -20 >&2
  echo "web_page_and_node.sh: the web row's digits differ from the native ones" >&2
  exit 1
fi
echo "== digits of $(wc -l <"$work/native.digits") doubles (16 significant digits, and 15 to 17 after the point)" \
  "identical to the native build's"

start=$SECONDS
KORAP_JOBS=$jobs KEPT=$out/differing-inputs bash "$top/tests/compare_runs.sh" "$top/build/korap" "$out/korap.js" "$node"
echo "== whole runs in $((SECONDS - start)) s"
start=$SECONDS

cc -O2 -o "$work/input" "$top/tests/soft_equivalence_input.c" -lm

# A standard output that takes nothing (a full device) or stops taking (a
# reader that leaves after 100 bytes): the same failure report, status and
# reports as natively.
outputFault() {  # fault, then the program's words; input on stdin, results in the current directory
  local fault=$1
  shift
  case $fault in
    full) { "$@" >/dev/full 2>stderr && echo 0 >status || echo $? >status; } ;;
    leaves) { "$@" 2>stderr && echo 0 >status || echo $? >status; } | head -c 100 >/dev/null ;;
  esac
}
printf '2\n1\n3\n2\n4\n\n' >"$work/worked.input"
"$work/input" small 99 1 >"$work/order99.input"
for fault in full leaves; do
  for input in worked order99; do
    mkdir -p "$work/$fault.$input.native" "$work/$fault.$input.web"
    (cd "$work/$fault.$input.native" && outputFault $fault "$top/build/korap" <"$work/$input.input")
    (cd "$work/$fault.$input.web" && outputFault $fault "$node" "$out/korap.js" <"$work/$input.input")
    if ! diff -r "$work/$fault.$input.native" "$work/$fault.$input.web" >&2; then
      echo "web_page_and_node.sh: $input with a standard output that $fault: the web row differs from the native run" >&2
      exit 1
    fi
    grep -q 'F6505' "$work/$fault.$input.native/stderr" ||
      { echo "web_page_and_node.sh: $input with a standard output that $fault: no failed screen write reported" >&2; exit 1; }
  done
done
echo "== a standard output that is full or leaves early: the same failure, status and reports as natively"

# The browser's cases and the native runs they are held against.
cases=$work/cases
mkdir -p "$cases"
# The order is typed as 7, Backspace (DEL, the terminal's erase key), 2.
printf -- '----->\t7\x7f2\n---->\t1\n---->\t3\n---->\t2\n---->\t4\nPremere INVIO\t\n' >"$cases/worked.steps"
"$work/input" small 12 1 | awk 'NR == 1 { n = $0; print "----->\t" $0; next } NR <= n * n + 1 { print "---->\t" $0 }' \
  >"$cases/order12.steps"
"$work/input" small 9 1 >"$cases/order9.input"
"$work/input" large 99 1 >"$cases/order99.input"  # stops on an overflow after matrice.dae
for name in worked order12; do
  mkdir "$cases/$name.native"
  "$top/build/tests/web_native_screen" "$cases/$name.steps" "$cases/$name.native" >"$work/$name.screen"
  mv "$work/$name.screen" "$cases/$name.native/screen.txt"
done
iconv -f CP437 -t UTF-8 "$cases/worked.native/matrice.tri" >"$cases/worked.native/matrice.tri.txt"
# The native screens the page's result in words is read from.
screens=$work/screens
mkdir -p "$screens"
nativeScreen() {  # name, then the input lines
  local name=$1
  shift
  (cd "$screens" && printf '%s\n' "$@" | "$top/build/korap" 2>&1 | iconv -f CP437 -t UTF-8 >"$name.screen" || true)
}
nativeScreen worked 2 1 3 2 4 ''
nativeScreen unstable 2 1 0 0 1e-15 ''
nativeScreen large 2 3e6 0 0 3e6 ''
nativeScreen rejected 0
nativeScreen bad-value abc
nativeScreen overflow 2 1e300 0 0 1e300 ''
"$node" "$top/tests/web/result_words_test.js" "$screens"
mkdir "$cases/order9.native"
"$top/build/tests/web_native_screen" --file "$cases/order9.input" "$cases/order9.native" >"$work/order9.screen"
mv "$work/order9.screen" "$cases/order9.native/screen.txt"
# The order-99 run starts where the order-9 run left its reports, in the page
# as natively: it replaces matrice.dae and leaves that run's matrice.tri.
mkdir "$cases/order99.native"
cp -p "$cases/order9.native/matrice.dae" "$cases/order9.native/matrice.tri" "$cases/order99.native/"
"$top/build/tests/web_native_screen" --file "$cases/order99.input" "$cases/order99.native" >"$work/order99.screen"
mv "$work/order99.screen" "$cases/order99.native/screen.txt"

npmDir=$out/npm-test
if ! cmp -s "$top/tests/web/package-lock.json" "$npmDir/package-lock.json" ||
  [ ! -d "$npmDir/node_modules/puppeteer-core" ]; then
  rm -rf "$npmDir"
  mkdir -p "$npmDir"
  cp "$top/tests/web/package.json" "$top/tests/web/package-lock.json" "$npmDir/"
  (cd "$npmDir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
fi
rm -rf "$out/browser"
NODE_PATH=$npmDir/node_modules "$node" "$top/tests/web/browser_test.js" "$cases" "$out/site" "$out/browser"
NODE_PATH=$npmDir/node_modules "$node" "$top/tests/web/access_test.js" "$cases" "$out/site" "$out/browser"
"$node" "$top/tests/web/serve_test.js" "$out/site"
NODE_PATH=$npmDir/node_modules "$node" "$top/tests/web/firefox_test.js" "$cases" "$out/site"
echo "== browser cases in $((SECONDS - start)) s; screenshots: $out/browser/worked.png, $out/browser/order9.png," \
  "$out/browser/phone.png"
