// SPDX-License-Identifier: MIT
// The 80-bit extended format computed with integer arithmetic alone, for machines
// whose long double is another format (or where it is forced, to test it against
// the hardware). A SoftExtended holds the format's three fields: a sign, a 15-bit
// biased exponent and a 64-bit significand whose leading bit is explicit. Every
// routine forms its exact result in 128-bit integers (made of 64-bit halves
// where the compiler has no unsigned __int128) and rounds it once, to
// nearest with ties to even, as the x87 unit does with its precision set to 64
// bits and every exception masked: results beyond the exponent range become
// infinities or extended subnormals, an exact cancellation gives +0, and zeros
// keep the signs IEEE 754 gives them. No floating-point operation is performed:
// doubles are taken apart and built from their bits, so the results are the same
// whatever the host's floating-point unit does. Nothing is allocated.
//
//   add(fromDouble(1.0), 0x1p-64)        -> 1 (halfway, ties to even)
//   subtract(-0.0, fromDouble(0.0))      -> -0
//   divide(fromDouble(1.0), 3.0)         -> significand 0xaaaaaaaaaaaaaaab, exponent 16381
//   storeDouble(multiply(0x1p-1074, 0.5)) -> 0 (halfway, ties to even)
//   storeDouble(multiply(0x1p600, 0x1p600)) -> failMath(MATH_OVERFLOW)
//
// extended.h puts these routines behind the numeric code's one interface when
// the build selects the software type; they live in their own namespace so that
// the differential tests can use them beside the hardware type.
#pragma once

#include <cstdint>

namespace korap::soft {

constexpr int EXTENDED_BIAS = 16383;
constexpr std::uint16_t EXTENDED_SPECIAL = 0x7fff;  // the exponent of infinities and NaNs

// (-1)^negative x significand x 2^(exponent - 16383 - 63) for exponent 1 ... 0x7ffe
// (the leading bit is set); significand x 2^(-16382 - 63) for exponent 0 (zero or
// subnormal, leading bit clear); an infinity (significand 2^63) or a NaN for 0x7fff.
struct SoftExtended {
  std::uint64_t significand;
  std::uint16_t exponent;
  bool negative;
};

SoftExtended fromDouble(double a);
SoftExtended multiply(double a, double b);
SoftExtended multiply(SoftExtended a, double b);
SoftExtended divide(SoftExtended a, double b);
SoftExtended subtract(double a, SoftExtended b);
SoftExtended add(SoftExtended a, double b);

// |a|: the sign cleared, nothing rounded.
inline SoftExtended magnitude(SoftExtended a) {
  a.negative = false;
  return a;
}

// Ordered comparisons: false whenever a NaN takes part; -0 equals +0.
bool isGreater(SoftExtended a, SoftExtended b);
bool isLess(SoftExtended a, SoftExtended b);

// a rounded once to a double, to nearest with ties to even, subnormal results
// included. A magnitude that rounds beyond the largest double (an infinity
// included) ends the program with failMath(MATH_OVERFLOW), a NaN with
// failMath(MATH_INVALID).
double storeDouble(SoftExtended a);

}  // namespace korap::soft
