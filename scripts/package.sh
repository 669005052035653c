#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The packages: cpack makes the Linux .tar.gz and .deb from the native build and
# the Windows .zip from the MinGW-w64 build, then each is checked as a user
# would get it. The .deb holds the program, both manual pages and the README,
# and installs into a scratch root; the .zip holds korap.exe, the README and the
# manual pages (source and plain text), and its korap.exe imports nothing but
# the system's own DLLs. The packaged programs, run on the worked example (the
# Windows one under wine), give the native build's screen, reports and status
# byte for byte. The packages are left in build/ and build-x86_64-w64-mingw32/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KORAP_JOBS:-8}
win=$top/build-x86_64-w64-mingw32
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" --target korap -j"$jobs" >/dev/null
cmake -S "$top" -B "$win" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$win" --target korap korap_manual_text -j"$jobs" >/dev/null
rm -f "$top"/build/korap*.deb "$top"/build/korap*.tar.gz "$win"/korap*.zip
(cd "$top/build" && cpack >/dev/null)
(cd "$win" && cpack >/dev/null)
deb=$(ls "$top"/build/korap_*.deb) tgz=$(ls "$top"/build/korap-*.tar.gz) zip=$(ls "$win"/korap-*.zip)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package.sh: $*" >&2; exit 1; }

# What each package holds.
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/deb.list"
for f in ./usr/bin/korap ./usr/share/man/man1/korap.1 ./usr/share/man/it/man1/korap.1 ./usr/share/doc/korap/README.md; do
  grep -qx "$f" "$work/deb.list" || fail "$deb lacks $f"
done
tar tzf "$tgz" | grep -q '/bin/korap$' || fail "$tgz lacks bin/korap"
unzip -Z1 "$zip" | sed 's|^[^/]*/||' | sort >"$work/zip.list"
printf '%s\n' README.md korap.1 korap.exe korap.it.1 korap.it.txt korap.txt | diff - "$work/zip.list" >/dev/null ||
  fail "$zip holds $(tr '\n' ' ' <"$work/zip.list")"

# korap.exe stands alone: only DLLs every Windows has.
mkdir "$work/zip" "$work/root"
unzip -q "$zip" -d "$work/zip"
exe=$(ls "$work"/zip/*/korap.exe)
x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' >"$work/dlls"
if grep -viqE '^(kernel32|msvcrt|user32|advapi32|ntdll|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' "$work/dlls"; then
  fail "korap.exe needs $(tr '\n' ' ' <"$work/dlls")"
fi

# The packaged programs give the native build's run.
dpkg-deb -x "$deb" "$work/root"
input=$'2\n1\n3\n2\n4\n\n'
for side in native deb zip; do
  mkdir "$work/run-$side"
  case $side in
    native) cmd=("$top/build/korap") ;;
    deb) cmd=("$work/root/usr/bin/korap") ;;
    zip) cmd=("$top/scripts/wine.sh" "$exe") ;;
  esac
  (cd "$work/run-$side" && printf '%s' "$input" | "${cmd[@]}" >stdout 2>stderr; echo $? >status) || true
done
for side in deb zip; do
  for f in stdout stderr status matrice.dae matrice.tri; do
    cmp -s "$work/run-native/$f" "$work/run-$side/$f" || fail "the $side package's korap differs in $f"
  done
done
echo "== packages: $(basename "$deb"), $(basename "$tgz"), $(basename "$zip"); the worked run identical from each"
