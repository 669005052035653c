# The reduction is carried out in the 80-bit extended format: a 64-bit significand
# with round to nearest, ties to even. x86-64 long double is that format; elsewhere
# long double is a different type and the results would not be the program's.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, \"no 64-bit significand\");
static_assert(std::numeric_limits<long double>::max_exponent == 16384, \"no extended exponent\");
int main() { return 0; }
" KORAP_LONG_DOUBLE_IS_EXTENDED)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT KORAP_LONG_DOUBLE_IS_EXTENDED)
  message(FATAL_ERROR
    "KORAP needs 80-bit extended arithmetic (a 64-bit significand), and this "
    "platform's long double is another format. Build on x86-64.")
endif()
