#!/usr/bin/env bash
# Runs a Windows program under wine in a private prefix (build-wine/prefix
# unless WINEPREFIX names another), with wine's own diagnostics off and no
# Mono or Gecko, and keeps a wineserver running for 60 seconds after the last
# program so that each start takes a fraction of a second instead of seconds.
# The prefix is made once, under a lock, when it is missing. CMake uses this
# as the emulator of the Windows cross build; tests start korap.exe through it.
#   scripts/wine.sh build-windows/korap.exe < matrix.txt
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$top/build-wine/prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export TMPDIR=${TMPDIR:-/tmp}
export HOME=${HOME:-$WINEPREFIX/..}
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot.exe --init </dev/null >/dev/null 2>&1 || true
      "$server" -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# A server that starts here (status 0; 2 when one runs already) gets wine's own
# services brought up at once, away from the caller's terminal: started by the
# program itself they would inherit its terminal and keep it open after it ends.
if "$server" -p60 </dev/null >/dev/null 2>&1; then
  "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
