# SPDX-License-Identifier: MIT
# Cross build for arm-linux-gnueabihf with Debian's cross compilers (arm-linux-gnueabihf-gcc, arm-linux-gnueabihf-g++).
# 32-bit ARM (hard float): long double is a double and there is no unsigned
# __int128, so the software extended type is built from 64-bit integers;
# programs and tests run under qemu-user.
#   cmake -S . -B build-arm-linux-gnueabihf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(KORAP_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
