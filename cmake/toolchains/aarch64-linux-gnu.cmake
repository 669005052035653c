# SPDX-License-Identifier: MIT
# Cross build for aarch64-linux-gnu with Debian's cross compilers (aarch64-linux-gnu-gcc, aarch64-linux-gnu-g++).
# 64-bit ARM: long double is the 128-bit format, so the software extended type is
# chosen; programs and tests run under qemu-user.
#   cmake -S . -B build-aarch64-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(KORAP_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
