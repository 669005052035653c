#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One configured manual page: every @NAME@ of its template replaced, no warning
# from groff (-ww) or from mandoc's lint, and the version and the date in the
# rendered header and footer. Formatters that are missing are named and skipped;
# with neither the check fails.
set -euo pipefail
page=$1 version=$2 date=$3
fail() { echo "$page: $*" >&2; exit 1; }

[ -s "$page" ] || fail "missing or empty"
if grep -nE '@[A-Za-z_][A-Za-z_0-9]*@' "$page"; then fail "a template name was left in the page"; fi

formatted=""
if command -v groff >/dev/null; then
  warnings=$(groff -man -t -ww -z -Tutf8 "$page" 2>&1) || fail "groff failed: $warnings"
  [ -z "$warnings" ] || fail "groff warns: $warnings"
  formatted=$(groff -man -t -Tascii -P-cbou "$page" 2>/dev/null)
else
  echo "groff not found: its check is skipped"
fi
if command -v mandoc >/dev/null; then
  warnings=$(mandoc -Tlint -Wwarning "$page" 2>&1) || fail "mandoc lint fails: $warnings"
  [ -z "$warnings" ] || fail "mandoc lint warns: $warnings"
  [ -n "$formatted" ] || formatted=$(mandoc -Tascii "$page" | col -b)
else
  echo "mandoc not found: its check is skipped"
fi
[ -n "$formatted" ] || fail "neither groff nor mandoc is there to render it"

footer=$(printf '%s\n' "$formatted" | grep -v '^[[:space:]]*$' | tail -1)
case $footer in
  *"korap $version"*"$date"* | *"$date"*"korap $version"*) ;;
  *) fail "the footer does not show korap $version and $date: $footer" ;;
esac
echo "$page: renders without warnings; footer: $footer"
