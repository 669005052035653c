# SPDX-License-Identifier: MIT
# What the C++ library lacks of the calls src/base/library_gaps.h stands in
# for, found once here. The keyboard reader rounds decimal text to a double with
# std::from_chars for double, which LLVM's C++ library lacks before version 20:
# where it is missing (or KORAP_FAST_FLOAT=ON asks for it, to check that path
# with any library) the header-only fast_float library gives the same call;
# where it is needed and not found, configuring stops and names the package to
# install. The digits of a double come from std::to_chars, which LLVM's library
# lacks before version 14 (emscripten 3.1's has version 13): there the C
# library's printf gives them. Where the library has both calls, the program's
# build needs nothing beyond the compiler.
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
check_cxx_source_compiles("
#include <charconv>
int main() {
  char text[32];
  return static_cast<int>(std::to_chars(text, text + 32, 1.5, std::chars_format::scientific, 15).ec);
}
" KORAP_HAVE_TO_CHARS_DOUBLE)
unset(CMAKE_REQUIRED_FLAGS)

if(KORAP_FAST_FLOAT OR NOT KORAP_HAVE_FROM_CHARS_DOUBLE)
  find_package(FastFloat CONFIG QUIET)
  if(NOT TARGET FastFloat::fast_float AND CMAKE_CROSSCOMPILING)
    # A cross toolchain that looks only in its own root (emscripten's) does not
    # see the host's copy of this header-only library, and the host's include
    # directory must not be added whole: its C library's headers would take the
    # place of the target's. The one folder is copied into the build instead.
    find_path(KORAP_HOST_FAST_FLOAT fast_float/fast_float.h PATHS /usr/include /usr/local/include
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(KORAP_HOST_FAST_FLOAT)
      file(COPY ${KORAP_HOST_FAST_FLOAT}/fast_float DESTINATION ${CMAKE_BINARY_DIR}/fast_float_only)
      add_library(FastFloat::fast_float INTERFACE IMPORTED)
      target_include_directories(FastFloat::fast_float INTERFACE ${CMAKE_BINARY_DIR}/fast_float_only)
      set(FastFloat_VERSION "from ${KORAP_HOST_FAST_FLOAT}")
    endif()
  endif()
  if(NOT TARGET FastFloat::fast_float)
    message(FATAL_ERROR "This C++ library has no std::from_chars for double; the fast_float library stands in for it "
                        "and is not installed: on Debian or Ubuntu apt-get install libfast-float-dev, with Homebrew "
                        "brew install fast_float (or point CMAKE_PREFIX_PATH at its installation)")
  endif()
  target_link_libraries(korap_base PUBLIC FastFloat::fast_float)
  target_compile_definitions(korap_base PUBLIC KORAP_FAST_FLOAT=1)
  message(STATUS "number reading: fast_float ${FastFloat_VERSION}")
else()
  message(STATUS "number reading: std::from_chars")
endif()

if(KORAP_HAVE_TO_CHARS_DOUBLE)
  message(STATUS "number digits: std::to_chars")
else()
  target_compile_definitions(korap_base PUBLIC KORAP_PRINTF_TO_CHARS=1)
  message(STATUS "number digits: the C library's printf (no std::to_chars for double here)")
endif()
