# SPDX-License-Identifier: MIT
# The reduction is carried out in the 80-bit extended format: a 64-bit significand
# with round to nearest, ties to even. Where long double is that format (x86-64)
# the hardware does the arithmetic; everywhere else long double is another type,
# and the integer-only software type takes its place, so the results are the same
# on every machine. KORAP_SOFT_EXTENDED=ON selects the software type on x86-64
# too, so that both can be built and compared there.
option(KORAP_SOFT_EXTENDED "Carry out the 80-bit extended arithmetic in software even where long double is that format" OFF)
# The software type's 128-bit integer steps use unsigned __int128 where the
# compiler has one (64-bit targets) and pairs of 64-bit integers elsewhere (32-bit
# targets). KORAP_PORTABLE_WIDE=ON takes the 64-bit form everywhere, so that it
# is checked against the x87 unit on x86-64 as well.
option(KORAP_PORTABLE_WIDE "Build the software extended type's 128-bit steps from 64-bit integers even where unsigned __int128 exists" OFF)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, \"no 64-bit significand\");
static_assert(std::numeric_limits<long double>::max_exponent == 16384, \"no extended exponent\");
int main() { return 0; }
" KORAP_LONG_DOUBLE_IS_EXTENDED)
check_cxx_source_compiles("
unsigned __int128 product(unsigned long long a, unsigned long long b) { return static_cast<unsigned __int128>(a) * b; }
int main() { return static_cast<int>(product(3, 5) >> 64); }
" KORAP_HAVE_INT128)
unset(CMAKE_REQUIRED_FLAGS)

if(KORAP_SOFT_EXTENDED)
  set(KORAP_USE_SOFT_EXTENDED ON)
  message(STATUS "80-bit extended arithmetic: software type (forced by KORAP_SOFT_EXTENDED)")
elseif(NOT KORAP_LONG_DOUBLE_IS_EXTENDED)
  set(KORAP_USE_SOFT_EXTENDED ON)
  message(STATUS "80-bit extended arithmetic: software type (long double is another format here)")
else()
  set(KORAP_USE_SOFT_EXTENDED OFF)
  message(STATUS "80-bit extended arithmetic: hardware long double")
endif()

if(KORAP_HAVE_INT128 AND NOT KORAP_PORTABLE_WIDE)
  set(KORAP_WIDE_FORM "unsigned __int128")
elseif(KORAP_HAVE_INT128)
  set(KORAP_WIDE_FORM "64-bit halves (forced by KORAP_PORTABLE_WIDE)")
else()
  set(KORAP_WIDE_FORM "64-bit halves (no unsigned __int128 here)")
endif()
if(KORAP_USE_SOFT_EXTENDED)
  message(STATUS "software type's 128-bit steps: ${KORAP_WIDE_FORM}")
endif()

# Every target sees the same choice, so no two translation units disagree on what
# an Extended is.
if(KORAP_USE_SOFT_EXTENDED)
  add_compile_definitions(KORAP_SOFT_EXTENDED=1)
else()
  add_compile_definitions(KORAP_SOFT_EXTENDED=0)
endif()
add_compile_definitions(KORAP_HAVE_INT128=$<BOOL:${KORAP_HAVE_INT128}> KORAP_PORTABLE_WIDE=$<BOOL:${KORAP_PORTABLE_WIDE}>)
