#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds korap and every test, then runs the whole test suite.
#
# The tests need, beside the compiler and CMake, GoogleTest, groff and mandoc.
# Whatever is missing is installed first where the machine allows it (as root on
# Debian or Ubuntu, with apt-get); elsewhere the script stops at once and names
# the command to run.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

# Each need: a probe that tells the tool is there, then the Debian package that brings it.
missing=()
have() { command -v "$1" >/dev/null 2>&1; }
gtestThere() {
  [ -e /usr/include/gtest/gtest.h ] || [ -e /usr/local/include/gtest/gtest.h ] ||
    { have pkg-config && pkg-config --exists gtest; }
}
have cmake || missing+=(cmake)
have c++ || have g++ || missing+=(g++)
have make || have ninja || missing+=(make)
gtestThere || missing+=(libgtest-dev)
have groff || missing+=(groff-base)
have mandoc || missing+=(mandoc)

if [ ${#missing[@]} -gt 0 ]; then
  install="apt-get install -y --no-install-recommends --no-remove ${missing[*]}"
  debian=false
  if [ -r /etc/os-release ] && grep -Eq '^(ID|ID_LIKE)=.*(debian|ubuntu)' /etc/os-release; then debian=true; fi
  if $debian && [ "$(id -u)" -eq 0 ] && have apt-get; then
    echo "test.sh: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    $install
  elif $debian; then
    echo "test.sh: the tests need ${missing[*]}; install them as root, then run this again:" >&2
    echo "  sudo $install" >&2
    exit 1
  else
    echo "test.sh: the tests need the Debian packages ${missing[*]} or what your system calls them" >&2
    echo "  (GoogleTest with its CMake files, groff, mandoc); install them, then run this again" >&2
    exit 1
  fi
fi

configure "$top/build" -DKORAP_TESTS=ON
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"
