# SPDX-License-Identifier: MIT
# Cross build for i686-linux-gnu with Debian's cross compilers (i686-linux-gnu-gcc, i686-linux-gnu-g++).
# 32-bit x86: long double is the 80-bit format, so the hardware type is chosen.
# Doubles are kept in SSE registers so every double operation rounds once to a
# double, as on x86-64, rather than in the x87 unit's wider registers; the
# programs are linked statically, so they run directly on an x86-64 Linux
# kernel with no 32-bit libraries installed.
#   cmake -S . -B build-i686-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(KORAP_CROSS_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
