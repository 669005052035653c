#!/usr/bin/env bash
# Builds korap if needed, then starts it in the directory you called this from:
# the reports matrice.dae and matrice.tri are written there.
set -euo pipefail
here=$(pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" --target korap -j"$(nproc)" >/dev/null
cd "$here"
exec "$top/build/korap"
