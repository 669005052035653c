// SPDX-License-Identifier: MIT
// The few C++20 library calls that some C++ libraries the program is built
// with lack, each given here once under a name of the program's own, so no
// other file needs to know which library it is built with:
//
// - fromCharsDouble: decimal text to the nearest double, with std::from_chars's
//   contract: the longest number in general format at the start of
//   [first, last) is rounded correctly, to nearest with ties to even, and a
//   value beyond the largest double, or below half the smallest subnormal
//   while not zero, is result_out_of_range with the target left alone. Where
//   the C++ library has the call for double it is that call; where it lacks it
//   (LLVM's library before version 20, which emscripten's also is) the build
//   sets KORAP_FAST_FLOAT and the fast_float library does the conversion,
//   which gives an infinity or a zero instead of that error, so it is turned
//   into it here. A correctly rounded conversion has one answer, so both read
//   every text to the same double.
// - toCharsScientific: a double in scientific form with a given number of
//   digits after the point ("d.ddde+XX"), std::to_chars's digits. Where the
//   library has no std::to_chars for double (LLVM's before version 14) the
//   build sets KORAP_PRINTF_TO_CHARS and the C library's "%.*e" gives them: it
//   rounds the exact binary value correctly, ties to even, in the same layout
//   (at least two exponent digits). The tests hold it against std::to_chars
//   wherever both exist, and against the native digits on every other row.
// - bitCast: std::bit_cast, or the compiler's built-in form of it where the
//   library lacks the call (LLVM's before version 14).
//
//   "2.00000000000000023" -> 0x1.0000000000001p+1   (just above the halfway point)
//   "2.4703282292062328e-324" -> the smallest subnormal
//   "1.7976931348623159e308"  -> result_out_of_range
//   2^-24, 15 digits          -> "5.960464477539062e-08" (a tie, to even)
#pragma once

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <version>

#if KORAP_FAST_FLOAT
#include <fast_float/fast_float.h>

#include <cmath>
#endif

namespace korap {

template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "a bit cast keeps the size");
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

inline std::from_chars_result fromCharsDouble(const char* first, const char* last, double& value) {
#if KORAP_FAST_FLOAT
  double v = 0;
  const fast_float::from_chars_result r = fast_float::from_chars(first, last, v);
  if (r.ec != std::errc()) return {r.ptr, r.ec};
  bool nonzeroDigit = false;  // in the mantissa, before any exponent letter ("inf" has none)
  for (const char* p = first; p != r.ptr && *p != 'e' && *p != 'E'; ++p) nonzeroDigit |= *p >= '1' && *p <= '9';
  if (nonzeroDigit && (std::isinf(v) || v == 0)) return {r.ptr, std::errc::result_out_of_range};
  value = v;
  return {r.ptr, std::errc()};
#else
  return std::from_chars(first, last, value);
#endif
}

// The C library's digits, in std::to_chars's form; built everywhere so the
// tests can hold it against std::to_chars where the library has both.
inline std::to_chars_result printfScientific(char* first, char* last, double value, int precision) {
  char text[64];  // "-d." and at most 40 digits, "e-XXX"
  if (precision < 0 || precision > 40) return {last, std::errc::invalid_argument};
  int n = std::snprintf(text, sizeof text, "%.*e", precision, value);
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<size_t>(n));
  return {first + n, std::errc()};
}

inline std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision) {
#if KORAP_PRINTF_TO_CHARS
  return printfScientific(first, last, value, precision);
#else
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
#endif
}

}  // namespace korap
