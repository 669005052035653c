// SPDX-License-Identifier: MIT
// The one conversion of decimal text to the nearest double that the keyboard
// reader uses, with std::from_chars's contract: the longest number in general
// format at the start of [first, last) is rounded correctly, to nearest with
// ties to even, and a value beyond the largest double, or below half the
// smallest subnormal while not zero, is result_out_of_range with the target
// left alone. Where the C++ library has the call for double it is that call;
// where it lacks it (LLVM's library before version 20) the build sets
// KORAP_FAST_FLOAT and the fast_float library does the conversion, which gives
// an infinity or a zero instead of that error, so it is turned into it here.
// A correctly rounded conversion has one answer, so both read every text to
// the same double.
//
//   "2.00000000000000023" -> 0x1.0000000000001p+1   (just above the halfway point)
//   "2.4703282292062328e-324" -> the smallest subnormal
//   "1.7976931348623159e308"  -> result_out_of_range
#pragma once

#include <charconv>
#include <system_error>

#if KORAP_FAST_FLOAT
#include <fast_float/fast_float.h>

#include <cmath>
#endif

namespace korap {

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

}  // namespace korap
