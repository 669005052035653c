# SPDX-License-Identifier: MIT
# The Windows cross build of x86_64-w64-mingw32.cmake with the software extended
# type forced on: what a Windows build gets from a compiler whose long double
# is a double (MSVC's), built and checked here with MinGW-w64 so the row runs
# beside the hardware one (scripts/ci/windows_under_wine.sh).
#   cmake -S . -B build-windows-soft -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32-soft.cmake
include(${CMAKE_CURRENT_LIST_DIR}/x86_64-w64-mingw32.cmake)
set(KORAP_SOFT_EXTENDED ON CACHE BOOL "Carry out the 80-bit extended arithmetic in software" FORCE)
