# The reduction is carried out in the 80-bit extended format: a 64-bit significand
# with round to nearest, ties to even. Where long double is that format (x86-64)
# the hardware does the arithmetic; everywhere else long double is another type,
# and the integer-only software type takes its place, so the results are the same
# on every machine. KORAP_SOFT_EXTENDED=ON selects the software type on x86-64
# too, so that both can be built and compared there.
option(KORAP_SOFT_EXTENDED "Carry out the 80-bit extended arithmetic in software even where long double is that format" OFF)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, \"no 64-bit significand\");
static_assert(std::numeric_limits<long double>::max_exponent == 16384, \"no extended exponent\");
int main() { return 0; }
" KORAP_LONG_DOUBLE_IS_EXTENDED)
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

# Every target sees the same choice, so no two translation units disagree on what
# an Extended is.
if(KORAP_USE_SOFT_EXTENDED)
  add_compile_definitions(KORAP_SOFT_EXTENDED=1)
else()
  add_compile_definitions(KORAP_SOFT_EXTENDED=0)
endif()
