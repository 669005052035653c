# SPDX-License-Identifier: MIT
# What every script here shares, sourced at its top: top, the root of the
# source tree; cores, the processors this process may really use; jobs, the
# number of parallel build and test jobs (KORAP_JOBS, by default those cores up
# to 8: more gains little on this tree and crowds a shared machine); and
# configure, a CMake configure step of this tree.
#   source "$(dirname "$0")/lib/common.sh"       # from scripts/
#   source "$(dirname "$0")/../lib/common.sh"    # from scripts/ci/
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# usableCores: nproc honours the affinity mask but not a container's CPU quota,
# and a CI machine may show the host's processors while its cgroup grants two.
# The quota, rounded up, caps the count: cgroup v2's cpu.max ("QUOTA PERIOD" or
# "max PERIOD"), else cgroup v1's cfs files (-1 where there is none).
usableCores() {
  local n quota period
  n=$(nproc 2>/dev/null || echo 4)
  if [ -r /sys/fs/cgroup/cpu.max ]; then
    read -r quota period </sys/fs/cgroup/cpu.max || true
  elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ] && [ -r /sys/fs/cgroup/cpu/cpu.cfs_period_us ]; then
    quota=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)
    period=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
  fi
  if [[ ${quota:-max} =~ ^[0-9]+$ && ${period:-0} =~ ^[0-9]+$ ]] && ((quota > 0 && period > 0)); then
    local granted=$(((quota + period - 1) / period))
    ((granted >= n)) || n=$granted
  fi
  echo "$n"
}
cores=$(usableCores)
jobs=${KORAP_JOBS:-$cores}
[ "$jobs" -le 8 ] || [ -n "${KORAP_JOBS:-}" ] || jobs=8

# configure BUILD [CMAKE ARGUMENTS...]: the tree configured into BUILD as a
# release build; a later -DCMAKE_BUILD_TYPE among the arguments wins.
configure() {
  local build=$1
  shift
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@"
}
