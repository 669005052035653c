#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release notes as the build reads them (cmake/release_notes.cmake,
# cmake/debian_changelog.cmake): a fixture's section becomes the Debian
# changelog entry written beside it, byte for byte (groups, items over several
# lines, a paragraph, a word too long for a line, the sections around it left
# out, the date from SOURCE_DATE_EPOCH); a version without a section stops with
# a message naming it; and release dates become the seconds `date` gives.
set -euo pipefail
top=$1 cmake=${2:-cmake}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "release notes: $*" >&2; exit 1; }

changelog() {  # version, output
  SOURCE_DATE_EPOCH=$(($(date -u -d 2027-03-01 +%s) + 45296)) "$cmake" -DCHANGELOG="$here/release_notes.md" \
    -DVERSION="$1" -DMAINTAINER="A Maintainer <maintainer@example.org>" -DOUTPUT="$2" \
    -P "$top/cmake/debian_changelog.cmake"
}
changelog 2.0.0 "$work/changelog" || fail "the fixture's section of 2.0.0 was not converted"
diff "$here/release_notes.changelog" "$work/changelog" || fail "the Debian changelog differs from release_notes.changelog"
if changelog 3.0.0 "$work/none" 2>"$work/err"; then fail "a version without a section gave a changelog"; fi
# CMake wraps its messages: compared with every run of blanks and line ends as one blank.
tr -s ' \n' '  ' <"$work/err" | grep -q 'no section "## \[3.0.0\] - YYYY-MM-DD"' || fail "the missing section is not named: $(cat "$work/err")"

for date in 1970-01-01 2000-02-28 2000-02-29 2000-03-01 2024-12-31 2026-12-25 2100-03-01; do
  cat >"$work/seconds.cmake" <<EOS
include("$top/cmake/release_notes.cmake")
korap_date_seconds($date seconds)
message("\${seconds}")
EOS
  got=$("$cmake" -P "$work/seconds.cmake" 2>&1)
  [ "$got" = "$(date -u -d "$date" +%s)" ] || fail "$date gives $got seconds"
done
echo "release notes: the fixture's Debian changelog, a missing section and the release dates as expected"
