#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of the same commit give the same packages, byte for byte: the
# tracked files are copied twice, to folders of different names and depths,
# and each copy makes its packages (scripts/packages.sh, the program
# alone, no tests: the .deb, the .tar.gz, the Windows .zip and .msi; and the
# web page's archive), the second one with another umask, time zone and locale.
# Both take the commit's time as SOURCE_DATE_EPOCH, as a build in the clone
# does. Where a package differs, what differs in it is shown: its members, then
# the files inside.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "reproducible_packages.sh: $*" >&2; exit 1; }

one=$work/one/korap two=$work/second/build-here/korap-copy
# What each copy makes: the Linux and Windows packages, and the web page's archive.
makeAll() {  # copy
  bash "$1/scripts/packages.sh" "$1/build" "$1/build-x86_64-w64-mingw32" -DKORAP_TESTS=OFF
  KORAP_WEB_BUILD="$1/build-web" bash "$1/scripts/web.sh" --build
}

for copy in "$one" "$two"; do
  mkdir -p "$copy"
  git -C "$top" ls-files -z | tar -C "$top" --null -T - -cf - | tar -C "$copy" -xf -
done
start=$SECONDS
makeAll "$one"
echo "== the first copy made its packages in $((SECONDS - start)) s"
start=$SECONDS
(umask 0002 && TZ=XYZ-9 LC_ALL=C.UTF-8 makeAll "$two")
echo "== the second copy made its packages in $((SECONDS - start)) s"

# The packages compared, by their paths below each copy; the version is the
# build's.
version=$(sed -n 's/^#define KORAP_VERSION "\(.*\)"$/\1/p' "$one/build/generated/driver/version.h")
packages=(build/korap_${version}_amd64.deb build/korap-$version-Linux.tar.gz
  build-x86_64-w64-mingw32/korap-$version-windows-x86_64.zip build-x86_64-w64-mingw32/korap-$version-windows-x86_64.msi
  build-web/korap-$version-web.tar.gz)

# What differs inside two archives: each one's listing with its times, owners
# and permissions, then the files unpacked (an installer: its tables, summary
# included, and its files).
explain() {  # package in the first copy, the same in the second
  local name=${1##*/} side
  for side in 1 2; do
    local package=$1 into=$work/explain$side
    [ "$side" = 1 ] || package=$2
    mkdir -p "$into"
    case $name in
      *.deb)
        ar tv "$package" >"$into.list"
        dpkg-deb -c "$package" >>"$into.list"
        dpkg-deb -I "$package" >>"$into.list"
        dpkg-deb -R "$package" "$into"
        ;;
      *.tar.gz) tar tvzf "$package" >"$into.list" && tar xzf "$package" -C "$into" ;;
      *.zip) unzip -Zv "$package" >"$into.list" && unzip -q "$package" -d "$into" ;;
      *.msi)
        (cd "$into" && msidump -t "$package" >/dev/null && msiextract "$package" >"$into.list")
        ;;
    esac
  done
  diff "$work/explain1.list" "$work/explain2.list" | head -40 >&2 || true
  diff -r "$work/explain1" "$work/explain2" | head -20 >&2 || true
}

for package in "${packages[@]}"; do
  if ! cmp "$one/$package" "$two/$package"; then
    explain "$one/$package" "$two/$package"
    fail "two builds of the same commit give two ${package##*/}"
  fi
  echo "== ${package##*/}: the same in both builds, $(sha256sum <"$one/$package" | cut -c1-16)…"
done
