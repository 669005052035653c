#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The source package's files that repeat what the build says elsewhere say
# the same: debian/changelog is what scripts/lib/debian_changelog.sh makes of the
# release notes for the version in project(), and debian/control names the
# maintainer, the summary and the description that cpack puts in the .deb
# (cmake/packaging.cmake).
set -euo pipefail
top=$1 cmake=${2:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "debian source: $*" >&2; exit 1; }

CMAKE=$cmake bash "$top/scripts/lib/debian_changelog.sh" "$work/changelog" || fail "scripts/lib/debian_changelog.sh failed"
diff "$work/changelog" "$top/debian/changelog" >&2 ||
  fail "debian/changelog is not the release notes' entry of this version: run bash scripts/lib/debian_changelog.sh"

packaging=$top/cmake/packaging.cmake control=$top/debian/control
maintainer=$(sed -n 's/^set(KORAP_MAINTAINER "\(.*\)")$/\1/p' "$packaging")
[ "$(sed -n 's/^Maintainer: //p' "$control")" = "$maintainer" ] || fail "debian/control's Maintainer is not $maintainer"
summary=$(sed -n 's/^set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "\(.*\)")$/\1/p' "$packaging")
[ "$(sed -n 's/^Description: //p' "$control")" = "$summary" ] || fail "debian/control's Description is not \"$summary\""
sed -n '/^set(CPACK_PACKAGE_DESCRIPTION \[\[$/,/\]\])$/p' "$packaging" | sed '1d; $s/\]\])$//' | sed '/^$/d' >"$work/cpack"
sed -n '/^Description: /,/^$/p' "$control" | sed '1d; /^$/d; s/^ //' >"$work/control"
[ -s "$work/cpack" ] || fail "no CPACK_PACKAGE_DESCRIPTION in cmake/packaging.cmake"
diff "$work/cpack" "$work/control" >&2 || fail "debian/control's long description is not CPACK_PACKAGE_DESCRIPTION"
echo "debian source: the changelog, the maintainer and the description as the build has them"
