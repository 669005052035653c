// SPDX-License-Identifier: MIT
// Powers of two for the numerical core's scaling: the binary exponent of a
// double, read from its bits, and multiplication by 2^s through the extended
// arithmetic, for magnitudes that lie beyond the double range once scaled. The
// passes' agreement test and the first pass's condition estimate scale by them,
// so every scaled value is exact and the same on every machine.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "base/library_gaps.h"
#include "numeric/extended.h"

namespace korap {

// e with |x| = m x 2^e and 1 <= m < 2, for a finite non-zero double x,
// subnormals included.
inline int binaryExponent(double x) {
  const std::uint64_t bits = bitCast<std::uint64_t>(x) & ~(1ull << 63);
  const int biased = static_cast<int>(bits >> 52);
  if (biased != 0) return biased - 1023;
  return -1074 + (63 - std::countl_zero(bits));  // fraction x 2^-1074
}

// 2^e as a double, -1022 <= e <= 1023.
inline double powerOfTwo(int e) {
  assert(-1022 <= e && e <= 1023);
  return bitCast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// x x 2^s in the extended format, exact while the result lies in the extended
// range (every double scaled by |s| <= 15000 does): factors of at most
// 2^+-1000 each, since a double power of two reaches only 2^1023 and 2^-1022.
// A factor built from bits beyond that reach would be an infinity or garbage,
// and a zero times an infinity an invalid operation.
//
//   scaled(3.0, -1)     -> 1.5
//   scaled(0.0, 2047)   -> 0
//   scaled(1.0, -2097)  -> 2^-2097   (an extended value; no double holds it)
constexpr int SCALE_STEP = 1000;  // the largest factor scaled() applies at once is 2^+-SCALE_STEP

inline Extended scaled(Extended x, int s) {
  assert(-15000 <= s && s <= 15000);
  constexpr int STEP = SCALE_STEP;
  while (s > STEP) {
    x = multiply(x, powerOfTwo(STEP));
    s -= STEP;
  }
  while (s < -STEP) {
    x = multiply(x, powerOfTwo(-STEP));
    s += STEP;
  }
  return multiply(x, powerOfTwo(s));
}
inline Extended scaled(double x, int s) { return scaled(fromDouble(x), s); }

}  // namespace korap
