#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under wine in a private prefix (build-wine/prefix
# unless WINEPREFIX names another), with wine's own diagnostics off and no
# Mono or Gecko, and keeps a wineserver running for 60 seconds after the last
# program so that each start takes a fraction of a second instead of seconds.
# CMake uses this as the emulator of the Windows cross build; tests start
# korap.exe through it.
#   scripts/lib/wine.sh build-x86_64-w64-mingw32/korap.exe < matrix.txt
set -euo pipefail
source "$(dirname "$0")/common.sh"
export WINEPREFIX=${WINEPREFIX:-$top/build-wine/prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export TMPDIR=${TMPDIR:-/tmp}
export HOME=${HOME:-$WINEPREFIX/..}
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
# The prefix is made, and a server started with wine's own services, by one
# caller at a time, with the lock's descriptor closed for wine: a server or a
# service that kept it would hold the lock for as long as it runs. A server
# that starts here (status 0; 2 when one runs already) gets the services
# brought up at once, away from the caller's terminal and pipes: started by the
# program itself they would inherit those and keep them open after it ends
# (ctest, a pseudo-terminal test) until the server goes.
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot.exe --init </dev/null >/dev/null 2>&1 9>&- || true
    "$server" -w 9>&-
  fi
  if "$server" -p60 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
