#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds korap if needed, then starts it in the directory you called this from:
# the reports matrice.dae and matrice.tri are written there. Arguments are passed
# on to the program (bash scripts/run.sh --version).
#
# The build needs a C++20 compiler and CMake only. It runs when there is no
# build/korap yet or when a source is newer than the last build that succeeded,
# with one line saying so and then the build's own progress on standard error;
# a failed build ends here with its status after its output. When nothing
# changed the program starts at once, without asking CMake.
set -euo pipefail
here=$(pwd)
source "$(dirname "$0")/lib/common.sh"
build=$top/build
korap=$build/korap
stamp=$build/run-stamp  # when the last build that succeeded started

changed() {  # is any source, directory or build description newer than the last build?
  [ -x "$korap" ] && [ -e "$stamp" ] || return 0
  [ -n "$(find "$top/CMakeLists.txt" "$top/src" "$top/cmake" "$top/man" -newer "$stamp" -print -quit 2>/dev/null)" ]
}

if changed; then
  if ! command -v cmake >/dev/null 2>&1; then
    echo "korap: CMake is needed to build the program (Debian, Ubuntu: sudo apt-get install cmake g++)" >&2
    exit 1
  fi
  if [ -x "$korap" ]; then
    echo "korap: sources changed, rebuilding in $build" >&2
  else
    echo "korap: first start, building the program in $build (a C++20 compiler and CMake are all it needs)" >&2
  fi
  status=0
  mkdir -p "$build"
  touch "$stamp.next"  # before the build: a source changed while it runs is seen next time
  { configure "$build" &&
    cmake --build "$build" --target korap -j"$jobs"; } >&2 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "korap: the build failed (status $status); its output is above" >&2
    exit "$status"
  fi
  mv "$stamp.next" "$stamp"
fi
cd "$here"
exec "$korap" "$@"
