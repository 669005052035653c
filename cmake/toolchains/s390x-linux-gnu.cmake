# SPDX-License-Identifier: MIT
# Cross build for s390x-linux-gnu with Debian's cross compilers (s390x-linux-gnu-gcc, s390x-linux-gnu-g++).
# IBM Z, big-endian: long double is the 128-bit format, so the software extended
# type is chosen; programs and tests run under qemu-user.
#   cmake -S . -B build-s390x-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake
set(KORAP_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
