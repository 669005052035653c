#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer as a user meets it, under wine (scripts/lib/wine.sh, its
# prefix): msiexec /i /qn puts exactly korap.exe, the README and the licence
# of the .zip in Program Files\KORAP, appends that folder to the user's PATH
# after what the user had there, and makes a Start-menu entry that opens
# cmd.exe /k on korap.exe in the user's Documents folder; korap.exe, found
# through that PATH, gives the expected screen and reports on the worked
# example read from a file (run in a folder of its own, not in Documents,
# which wine links to $HOME); msiexec /x /qn then takes every one of these
# away and leaves the user's PATH as it was.
#   tests/windows/installer_check.sh MSI UNPACKED-ZIP-FOLDER EXPECTED-FOLDER
# EXPECTED-FOLDER holds input, stdout, matrice.dae and matrice.tri
# (debian/tests/worked-run).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
msi=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1") zipped=$2 expected=$3
export WINEPREFIX=${WINEPREFIX:-$top/build-wine/prefix}
wine() { bash "$top/scripts/lib/wine.sh" "$@" </dev/null; }
fail() { echo "installer_check.sh: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$WINEPREFIX/drive_c/Program Files/KORAP"
kept='C:\korap-check\kept'  # what the user's PATH held before

userPath() {  # the user's PATH in the registry, or nothing
  wine reg query 'HKCU\Environment' /v PATH 2>/dev/null | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p'
}
shortcuts() {  # the Start-menu folders named KORAP, for one user or all
  find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/KORAP' 2>/dev/null || true
}

# A run cut short earlier may have left it installed.
wine msiexec /x "Z:$msi" /qn >/dev/null 2>&1 || true
wine reg add 'HKCU\Environment' /v PATH /t REG_SZ /d "$kept" /f >/dev/null

wine msiexec /i "Z:$msi" /qn || fail "msiexec /i failed with status $?"
(cd "$folder" && ls) >"$work/installed" || fail "nothing in Program Files\\KORAP"
printf '%s\n' LICENSE README.md korap.exe | diff - "$work/installed" >/dev/null ||
  fail "Program Files\\KORAP holds $(tr '\n' ' ' <"$work/installed")"
for file in LICENSE README.md korap.exe; do
  cmp -s "$zipped/$file" "$folder/$file" || fail "the installed $file is not the .zip's"
done
[ "$(userPath)" = "$kept;C:\\Program Files\\KORAP\\" ] || fail "the user's PATH is '$(userPath)' after the install"
link=$(shortcuts)/KORAP.lnk
[ -f "$link" ] || fail "no Start-menu entry KORAP\\KORAP.lnk"
# The link's target path is in its ANSI part; its arguments and working
# folder are UTF-16 strings, each after a length that may print as a character.
{ strings -a "$link" && strings -a -el "$link"; } >"$work/link"
grep -qix 'C:\\windows\\system32\\cmd.exe' "$work/link" || fail "the Start-menu entry does not start cmd.exe: $(cat "$work/link")"
grep -qF '/k "C:\Program Files\KORAP\korap.exe"' "$work/link" || fail "the Start-menu entry does not keep a console on korap.exe"
grep -qx 'C:\\users\\[^\\]*\\Documents\\' "$work/link" || fail "the Start-menu entry does not open in Documents"

mkdir "$work/run"
cp "$expected/input" "$work/run/"
status=0
(cd "$work/run" && wine cmd.exe /c 'korap.exe < input > stdout 2> stderr') || status=$?
[ "$status" = 0 ] || fail "the installed korap.exe ended with status $status"
[ ! -s "$work/run/stderr" ] || fail "the installed korap.exe wrote to standard error: $(cat "$work/run/stderr")"
for file in stdout matrice.dae matrice.tri; do
  cmp -s "$expected/$file" "$work/run/$file" || fail "the installed korap.exe's $file differs from $expected/$file"
done

wine msiexec /x "Z:$msi" /qn || fail "msiexec /x failed with status $?"
[ ! -e "$folder" ] || fail "Program Files\\KORAP is left after the uninstall"
[ -z "$(shortcuts)" ] || fail "the Start-menu folder is left after the uninstall"
# wine's msiexec takes the folder out but leaves the separator it appended.
case $(userPath) in
  "$kept" | "$kept;") ;;
  *) fail "the user's PATH is '$(userPath)' after the uninstall" ;;
esac
if wine reg query 'HKCU\Software\KORAP' >/dev/null 2>&1; then fail "HKCU\\Software\\KORAP is left after the uninstall"; fi
wine reg delete 'HKCU\Environment' /v PATH /f >/dev/null
echo "== $(basename "$msi"): installed, the worked run from a file identical, uninstalled without a trace"
