#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian source package as a distribution takes it: the tracked files
# copied to a clean korap-VERSION folder, `dpkg-buildpackage -us -uc` there
# (source and binary packages, native format), what the binary package holds,
# lintian on the .changes with no error and no warning, then the package's
# autopkgtest (debian/tests) run against the .deb installed on this machine
# (`autopkgtest ... -- null`, as root). A korap package that was not installed before is purged again at the
# end. The results are left in build-debian/.
# The build runs the test suite unless DEB_BUILD_OPTIONS says nocheck; CI,
# where the suite ran already, passes DEB_BUILD_OPTIONS="nocheck parallel=2".
#   scripts/ci/debian_source_package.sh
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$jobs}
fail() { echo "debian_source_package.sh: $*" >&2; exit 1; }
version=$(sed -n '1s/^korap (\([^)]*\)).*/\1/p' "$top/debian/changelog")
[ "$version" = "$(sed -n 's/^project(korap VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")" ] ||
  fail "debian/changelog is of $version, not of the version in CMakeLists.txt: run bash scripts/lib/debian_changelog.sh"

work=$(mktemp -d)
wasInstalled=false
dpkg-query -W -f='${Status}' korap 2>/dev/null | grep -q 'ok installed' && wasInstalled=true
cleanUp() {
  rm -rf "$work"
  if ! $wasInstalled && dpkg-query -W -f='${Status}' korap 2>/dev/null | grep -q 'ok installed'; then
    dpkg --purge korap >/dev/null
  fi
}
trap cleanUp EXIT

source=$work/korap-$version
mkdir "$source"
git -C "$top" ls-files -z | tar -C "$top" --null -T - -cf - | tar -C "$source" -xf -
echo "== dpkg-buildpackage -us -uc (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS)"
(cd "$source" && dpkg-buildpackage -us -uc >"$work/build.log" 2>&1) || { tail -40 "$work/build.log" >&2; fail "dpkg-buildpackage failed"; }
grep -E '^[0-9]+% tests passed' "$work/build.log" || true
changes=$work/korap_${version}_amd64.changes deb=$work/korap_${version}_amd64.deb
# The binary package holds the program, both manual pages, the README, the
# copyright file and the changelog, where Debian keeps them.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' >"$work/deb.list"
printf '%s\n' ./usr/bin/korap ./usr/share/doc/korap/README.md.gz ./usr/share/doc/korap/changelog.gz \
  ./usr/share/doc/korap/copyright ./usr/share/man/it/man1/korap.1.gz ./usr/share/man/man1/korap.1.gz |
  diff - "$work/deb.list" >/dev/null || fail "$(basename "$deb") holds $(tr '\n' ' ' <"$work/deb.list")"

status=0
lintian --fail-on error,warning "$changes" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian finds errors or warnings in the source or binary packages"
echo "== lintian: no error, no warning in $(basename "$changes")"

echo "== autopkgtest against the installed package"
status=0
autopkgtest "$deb" "$source" -- null >"$work/autopkgtest.log" 2>&1 || status=$?
sed -n '/@@@@@@ summary/,$p' "$work/autopkgtest.log" | grep -E '^[a-z-]+ +(PASS|FAIL|SKIP|FLAKY)' || true
[ "$status" -eq 0 ] || { cat "$work/autopkgtest.log" >&2; fail "autopkgtest failed (status $status)"; }

rm -rf "$top/build-debian"
mkdir "$top/build-debian"
cp "$work"/korap_"$version"* "$work"/korap-dbgsym_"$version"_*.deb "$top/build-debian/"
echo "== Debian source package: $(cd "$top/build-debian" && echo *)"
