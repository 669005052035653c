# SPDX-License-Identifier: MIT
# What every Linux cross build with Debian's cross compilers shares: the
# including toolchain file sets KORAP_CROSS_TRIPLE (aarch64-linux-gnu, ...) and
# CMAKE_SYSTEM_PROCESSOR, and CMAKE_CROSSCOMPILING_EMULATOR where the target
# cannot run here directly. The compilers are the triple's gcc and g++, and
# libraries, headers and CMake packages are looked up only in the triple's
# sysroot, so nothing of the build machine's own leaks into the target.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KORAP_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KORAP_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${KORAP_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
