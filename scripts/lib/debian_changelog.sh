#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes debian/changelog, the source package's changelog, from the release
# notes: the section of the version in project() made into one Debian entry by
# cmake/debian_changelog.cmake, as the .deb's own changelog is. The file is kept
# in the tree, because dpkg-source reads it before anything of the build runs;
# a test (tests/packaging/debian_source_check.sh) fails while it is not what
# this script writes, so after a new version or a change to its notes:
#   bash scripts/lib/debian_changelog.sh [OUTPUT]
# Its date is the start of the version's release date (UTC), not a commit's
# time, which a file inside the commit cannot hold; the maintainer is the one
# debian/control names.
set -euo pipefail
source "$(dirname "$0")/common.sh"
output=${1:-$top/debian/changelog}
cmake=${CMAKE:-cmake}
version=$(sed -n 's/^project(korap VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
maintainer=$(sed -n 's/^Maintainer: //p' "$top/debian/control")
[ -n "$version" ] && [ -n "$maintainer" ] || { echo "debian_changelog.sh: no version in CMakeLists.txt or no Maintainer in debian/control" >&2; exit 1; }
date=$(sed -n "s/^## \[$version\] - \([0-9-]*\)\$/\1/p" "$top/CHANGELOG.md")
[ -n "$date" ] || { echo "debian_changelog.sh: CHANGELOG.md has no dated section of $version" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(date -u -d "$date" +%s) "$cmake" -DCHANGELOG="$top/CHANGELOG.md" -DVERSION="$version" \
  -DMAINTAINER="$maintainer" -DOUTPUT="$output" -P "$top/cmake/debian_changelog.cmake"
