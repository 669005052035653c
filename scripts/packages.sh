#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the packages of the tree this script lies in: the Linux .tar.gz and .deb
# in the native build folder, the Windows .zip in the MinGW-w64 build folder,
# each configured for a release build (any further arguments go to both
# configure steps), built and packed with cpack. Every time in the packages is
# SOURCE_DATE_EPOCH, by default the time of the commit (cmake/package_time.cmake),
# so two runs on the same commit give the same bytes.
#   scripts/packages.sh build build-x86_64-w64-mingw32 [-DNAME=VALUE...]
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
native=$1 win=$2
shift 2
configure "$native" "$@" >/dev/null
configure "$win" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" "$@" >/dev/null
# Everything cpack installs is built first, in parallel: cpack would build it
# one step at a time.
cmake --build "$native" -j"$jobs" >/dev/null
cmake --build "$win" -j"$jobs" >/dev/null
rm -f "$native"/korap*.deb "$native"/korap*.tar.gz "$win"/korap*.zip
(cd "$native" && cpack >/dev/null)
(cd "$win" && cpack >/dev/null)
