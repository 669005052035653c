// SPDX-License-Identifier: MIT
// The 80-bit extended arithmetic of the numerical core, and the only place that
// knows how it is obtained. An Extended holds a value with a 64-bit significand
// and the extended exponent range; every routine below rounds its exact result
// to that format, to nearest with ties to even, and converts double operands
// exactly. A value reaches a double only through storeDouble, which is where the
// reduction, the determinant and the tolerance rule store into a matrix element,
// DET or TOL. Where long double is that format (x86-64) it is the hardware type;
// everywhere else, or when the build sets KORAP_SOFT_EXTENDED (the CMake option
// of the same name), it is the integer-only SoftExtended of soft_extended.h,
// which gives the same results bit for bit. Nothing outside this file and those
// two types may name the representation.
//
//   add(fromDouble(1.0), 0x1p-63)  -> 1 + 2^-63            (a double would give 1)
//   add(fromDouble(1.0), 0x1p-64)  -> 1                    (halfway: ties to even)
//   storeDouble(multiply(4097.0, 0x1.00000000007ffp+52))
//                                  -> 0x1.0010000000800p+64 (a double product: ...07ffp+64)
//   storeDouble(multiply(0x1p600, 0x1p600))  -> failMath(MATH_OVERFLOW)
#pragma once

#include "base/failure.h"

#if KORAP_SOFT_EXTENDED

#include "numeric/soft/soft_extended.h"

namespace korap {

using Extended = soft::SoftExtended;
using soft::add;
using soft::divide;
using soft::fromDouble;
using soft::isGreater;
using soft::isLess;
using soft::magnitude;
using soft::multiply;
using soft::storeDouble;
using soft::subtract;

// The software type checks every store; a batch is just its stores.
inline void storeWithin(Extended a, double bound, double& to, bool& beyond) {
  if (isGreater(a, fromDouble(bound)) || isLess(a, fromDouble(-bound))) {
    beyond = true;
    to = 0.0;
  } else {
    to = storeDouble(a);
  }
}
inline void startBatchStores() {}
inline double batchStoreDouble(Extended a) { return storeDouble(a); }
inline void endBatchStores() {}

}  // namespace korap

#else

#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "long double is not the 80-bit extended format here: build with KORAP_SOFT_EXTENDED=1");

namespace korap {

struct Extended {
  long double value;
};

inline Extended fromDouble(double a) { return {static_cast<long double>(a)}; }

// a × b; the exact product of two doubles has up to 106 bits, so this rounds.
inline Extended multiply(double a, double b) {
  return {static_cast<long double>(a) * static_cast<long double>(b)};
}
inline Extended multiply(Extended a, double b) { return {a.value * static_cast<long double>(b)}; }
inline Extended divide(Extended a, double b) { return {a.value / static_cast<long double>(b)}; }
inline Extended subtract(double a, Extended b) { return {static_cast<long double>(a) - b.value}; }
inline Extended add(Extended a, double b) { return {a.value + static_cast<long double>(b)}; }

// |a|: the sign cleared, nothing rounded. Where a product's sign does not
// matter, its magnitude taken after it lets the operand reach the arithmetic
// directly, instead of through a magnitude taken in the doubles' registers.
inline Extended magnitude(Extended a) { return {std::fabs(a.value)}; }

inline bool isGreater(Extended a, Extended b) { return a.value > b.value; }
inline bool isLess(Extended a, Extended b) { return a.value < b.value; }

// 2^1024 - 2^970, halfway between the largest double (2^1024 - 2^971) and 2^1024.
// It rounds to 2^1024, since the largest double has an odd significand, so every
// magnitude from here up overflows and every magnitude below it rounds to a
// finite double.
constexpr long double OVERFLOW_THRESHOLD = 0x1.fffffffffffff8p+1023L;

// Ends the program for a value that storeDouble refuses: failMath(MATH_INVALID)
// for a NaN, failMath(MATH_OVERFLOW) for any other.
[[noreturn]] void failStore(Extended a);

// a rounded once to a double, to nearest with ties to even; a subnormal or zero
// result is silent. A magnitude that rounds beyond the largest double ends the
// program with failMath(MATH_OVERFLOW), a NaN with failMath(MATH_INVALID). The
// check comes before the conversion, so the outcome does not depend on which
// floating-point exceptions happen to be trapped. It is one comparison, which a
// NaN fails as well, and it is inline: the reduction stores through it for
// every element it updates, where a call would cost several times the
// arithmetic.
inline double storeDouble(Extended a) {
  if (!(std::fabs(a.value) < OVERFLOW_THRESHOLD)) failStore(a);
  return static_cast<double>(a.value);
}

// to = a rounded to a double like storeDouble where |a| <= bound, a positive
// double below the largest; beyond set and to = 0 where |a| > bound (beyond is
// never cleared here). A NaN ends the program with failMath(MATH_INVALID), as
// storeDouble would. One comparison serves both checks, as the bound lies below
// the overflow threshold: the solutions through a reduction store every element
// they update through it, where a second comparison and a call would cost more
// than the arithmetic.
inline void storeWithin(Extended a, double bound, double& to, bool& beyond) {
  if (!(std::fabs(a.value) <= static_cast<long double>(bound))) {
    if (std::isnan(a.value)) failStore(a);
    beyond = true;
    a.value = 0.0L;
  }
  to = static_cast<double>(a.value);  // one store for both ways, straight into its place
}

// Stores checked as a batch, for the one loop where even one comparison per
// element costs a sixth of the arithmetic. startBatchStores clears the overflow
// flag of the arithmetic; batchStoreDouble rounds a to a double like
// storeDouble but unchecked, so a magnitude beyond the largest double becomes an
// infinity and raises the flag; endBatchStores ends the program with
// failMath(MATH_OVERFLOW) if any store since startBatchStores overflowed. Only
// for values that cannot be a NaN (a NaN raises no flag when it is stored), and
// only where nothing stored in the batch is read again within it.
void startBatchStores();
inline double batchStoreDouble(Extended a) { return static_cast<double>(a.value); }
void endBatchStores();

}  // namespace korap

#endif
