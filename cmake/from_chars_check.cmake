# SPDX-License-Identifier: MIT
# The keyboard reader rounds decimal text to a double with std::from_chars for
# double, which LLVM's C++ library lacks before version 20. Where it is missing
# (or KORAP_FAST_FLOAT=ON asks for it, to check that path with any library),
# the header-only fast_float library gives the same call; where it is needed
# and not found, configuring stops and names the package to install. Where the
# library has the call, the program's build needs nothing beyond the compiler.
option(KORAP_FAST_FLOAT "Read numbers with fast_float even where std::from_chars for double exists" OFF)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_cxx_source_compiles("
#include <charconv>
int main() {
  const char text[] = \"1.5\";
  double value = 0;
  return static_cast<int>(std::from_chars(text, text + 3, value).ec);
}
" KORAP_HAVE_FROM_CHARS_DOUBLE)
unset(CMAKE_REQUIRED_FLAGS)

if(KORAP_FAST_FLOAT OR NOT KORAP_HAVE_FROM_CHARS_DOUBLE)
  find_package(FastFloat CONFIG QUIET)
  if(NOT TARGET FastFloat::fast_float)
    message(FATAL_ERROR "This C++ library has no std::from_chars for double; the fast_float library stands in for it "
                        "and is not installed: on Debian or Ubuntu apt-get install libfast-float-dev, with Homebrew "
                        "brew install fast_float (or point CMAKE_PREFIX_PATH at its installation)")
  endif()
  target_link_libraries(korap_textio PUBLIC FastFloat::fast_float)
  target_compile_definitions(korap_textio PUBLIC KORAP_FAST_FLOAT=1)
  message(STATUS "number reading: fast_float ${FastFloat_VERSION}")
else()
  message(STATUS "number reading: std::from_chars")
endif()
