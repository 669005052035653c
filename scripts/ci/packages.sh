#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The packages (scripts/packages.sh): the Linux .tar.gz and .deb from the
# native build and the Windows .zip and .msi from the MinGW-w64 build, each
# checked as a user would get it. The .deb holds the program, both manual pages compressed,
# the README, a machine-readable copyright file with the licence and a Debian
# changelog made from CHANGELOG.md, and lintian finds no error and no warning
# in it. The .tar.gz and the .zip hold the program, the README, LICENSE and the
# manual pages (the .zip also as plain text), each archive in name order; the
# licence and the manual pages are the same in all three. The .zip's korap.exe
# imports nothing but the system's own DLLs. The packaged programs, run on the
# worked example (the Windows one under wine), give the native build's screen,
# reports and status byte for byte. The .deb's copyright file is the source
# package's debian/copyright. The .msi, installed with msiexec under wine,
# puts the .zip's korap.exe, README and licence in Program Files, on the
# user's PATH and in the Start menu, runs the worked example from a file as
# expected, and uninstalls without a trace (tests/windows/installer_check.sh).
# The packages are left in build/ and build-x86_64-w64-mingw32/.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
win=$top/build-x86_64-w64-mingw32
bash "$top/scripts/packages.sh" "$top/build" "$win"
version=$(sed -n 's/^#define KORAP_VERSION "\(.*\)"$/\1/p' "$top/build/generated/driver/version.h")
deb=$top/build/korap_${version}_amd64.deb tgz=$top/build/korap-$version-Linux.tar.gz
zip=$win/korap-$version-windows-x86_64.zip msi=$win/korap-$version-windows-x86_64.msi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "packages.sh: $*" >&2; exit 1; }

# Debian's own check of the .deb.
status=0
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian finds errors or warnings in $deb"

# What each package holds.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' >"$work/deb.list"
printf '%s\n' ./usr/bin/korap ./usr/share/doc/korap/README.md ./usr/share/doc/korap/changelog.gz \
  ./usr/share/doc/korap/copyright ./usr/share/man/it/man1/korap.1.gz ./usr/share/man/man1/korap.1.gz |
  diff - "$work/deb.list" >/dev/null || fail "$deb holds $(tr '\n' ' ' <"$work/deb.list")"
tar tzf "$tgz" >"$work/tgz.list"
grep -v '/$' "$work/tgz.list" | sed 's|^[^/]*/||' >"$work/tgz.files"
printf '%s\n' bin/korap share/doc/korap/LICENSE share/doc/korap/README.md share/man/it/man1/korap.1 \
  share/man/man1/korap.1 | diff - "$work/tgz.files" >/dev/null || fail "$tgz holds $(tr '\n' ' ' <"$work/tgz.files")"
unzip -Z1 "$zip" >"$work/zip.list"
sed 's|^[^/]*/||' "$work/zip.list" >"$work/zip.files"
printf '%s\n' LICENSE README.md korap.1 korap.exe korap.it.1 korap.it.txt korap.txt | diff - "$work/zip.files" >/dev/null ||
  fail "$zip holds $(tr '\n' ' ' <"$work/zip.files")"
for list in tgz zip; do
  LC_ALL=C sort -c "$work/$list.list" 2>/dev/null || fail "the .$list's files are not in name order"
done

# The licence, the README and the manual pages are the same in every package.
mkdir "$work/deb" "$work/tgz" "$work/zip" "$work/root"
dpkg-deb -x "$deb" "$work/deb"
tar xzf "$tgz" -C "$work/tgz"
unzip -q "$zip" -d "$work/zip"
t=$(echo "$work"/tgz/*) z=$(echo "$work"/zip/*) d=$work/deb/usr/share
for pair in "$top/LICENSE $t/share/doc/korap/LICENSE" "$top/LICENSE $z/LICENSE" \
  "$top/README.md $t/share/doc/korap/README.md" "$top/README.md $z/README.md" \
  "$top/README.md $d/doc/korap/README.md" \
  "$top/build/man/korap.1 $t/share/man/man1/korap.1" "$top/build/man/korap.1 $z/korap.1" \
  "$top/build/man/it/korap.1 $t/share/man/it/man1/korap.1" "$top/build/man/it/korap.1 $z/korap.it.1"; do
  set -- $pair
  cmp -s "$1" "$2" || fail "${2#"$work"/} differs from ${1#"$top"/}"
done
zcat "$d/man/man1/korap.1.gz" | cmp -s - "$top/build/man/korap.1" || fail "the .deb's korap.1.gz is not build/man/korap.1"
zcat "$d/man/it/man1/korap.1.gz" | cmp -s - "$top/build/man/it/korap.1" || fail "the .deb's Italian page is not build/man/it/korap.1"
# The copyright file holds the licence's notice and its whole permission text.
sed -n 's/^Copyright (c) /Copyright: /p' "$top/LICENSE" | grep -qxFf - "$d/doc/korap/copyright" ||
  fail "the copyright file lacks the notice of LICENSE"
sed -n '/^Permission/,$p' "$top/LICENSE" | sed 's/^$/./; s/^/ /' >"$work/permission"
grep -qzF "$(cat "$work/permission")" "$d/doc/korap/copyright" || fail "the copyright file lacks the text of LICENSE"
cmp -s "$top/debian/copyright" "$d/doc/korap/copyright" || fail "debian/copyright is not the .deb's copyright file"
# The Debian changelog's one entry is this version's, with its notes.
zcat "$d/doc/korap/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] || fail "the Debian changelog is not of $version"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Distribution)" = unstable ] || fail "the Debian changelog is not for unstable"

# korap.exe stands alone: only DLLs every Windows has.
exe=$z/korap.exe
x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' >"$work/dlls"
if grep -viqE '^(kernel32|msvcrt|user32|advapi32|ntdll|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' "$work/dlls"; then
  fail "korap.exe needs $(tr '\n' ' ' <"$work/dlls")"
fi

# The packaged programs give the native build's run.
input=$'2\n1\n3\n2\n4\n\n'
for side in native deb tgz zip; do
  mkdir "$work/run-$side"
  case $side in
    native) cmd=("$top/build/korap") ;;
    deb) cmd=("$work/deb/usr/bin/korap") ;;
    tgz) cmd=("$t/bin/korap") ;;
    zip) cmd=("$top/scripts/lib/wine.sh" "$exe") ;;
  esac
  (cd "$work/run-$side" && printf '%s' "$input" | "${cmd[@]}" >stdout 2>stderr; echo $? >status) || true
done
for side in deb tgz zip; do
  for f in stdout stderr status matrice.dae matrice.tri; do
    cmp -s "$work/run-native/$f" "$work/run-$side/$f" || fail "the $side package's korap differs in $f"
  done
done

# The installer, as a Windows user gets it.
[ -f "$msi" ] || fail "no $msi (wixl, msibuild and faketime are needed to make it)"
bash "$top/tests/windows/installer_check.sh" "$msi" "$z" "$top/debian/tests/worked-run"
echo "== packages: $(basename "$deb"), $(basename "$tgz"), $(basename "$zip"), $(basename "$msi"); lintian clean; the worked run identical from each"
