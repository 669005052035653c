// SPDX-License-Identifier: MIT
// The two number conversions of bench/floor.c built with -DFLOOR_CHARCONV, on
// std::to_chars and std::from_chars: the floor as a C program that converts
// numbers the fastest way the C++ standard library offers, and does everything
// else as floor.c does.
#include <charconv>
#include <cstring>

extern "C" void floorScientific15(double v, char* text) {
  // 15 digits after the point, correctly rounded: the same text as "%.15e".
  char* end = std::to_chars(text, text + 31, v, std::chars_format::scientific, 15).ptr;
  *end = '\0';
}

extern "C" double floorParse(const char* text) {
  double v = 0.0;
  const char* p = *text == '+' ? text + 1 : text;  // from_chars takes no plus sign
  std::from_chars(p, p + std::strlen(p), v);
  return v;
}
