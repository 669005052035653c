# SPDX-License-Identifier: MIT
# What every script here shares, sourced at its top: top, the root of the
# source tree; jobs, the number of parallel build and test jobs (KORAP_JOBS,
# by default the machine's cores up to 8: more gains little on this tree and
# crowds a shared machine); and configure, a CMake configure step of this
# tree.
#   source "$(dirname "$0")/lib/common.sh"       # from scripts/
#   source "$(dirname "$0")/../lib/common.sh"    # from scripts/ci/
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${KORAP_JOBS:-$(nproc 2>/dev/null || echo 4)}
[ "$jobs" -le 8 ] || [ -n "${KORAP_JOBS:-}" ] || jobs=8

# configure BUILD [CMAKE ARGUMENTS...]: the tree configured into BUILD as a
# release build; a later -DCMAKE_BUILD_TYPE among the arguments wins.
configure() {
  local build=$1
  shift
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@"
}
