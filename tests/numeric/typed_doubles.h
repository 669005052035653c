// SPDX-License-Identifier: MIT
// The matrix as typed for a numerical test whose matrix is given as doubles:
// each double as the exact fraction the reader's TypedValue can hold
// (m x 5^a x 10^-a / 2^b, or an integer, every part below 10^18), and where
// it holds none, as the decimal of 17 significant digits a user would type
// for it, read by the program's own reader.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "numeric/square_matrix.h"
#include "numeric/typed_matrix.h"
#include "textio/reader_number.h"

namespace korap::test {

inline TypedValue typedOf(double x) {
  TypedValue t;
  if (x == 0.0) return t;
  t.Q = 1;
  t.negative = x < 0;
  int e = 0;
  const double f = std::frexp(std::fabs(x), &e);  // |x| = f x 2^e, 1/2 <= f < 1
  std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(f, 53));
  e -= 53;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;  // |x| = m x 2^e, m odd
  constexpr std::uint64_t LIMIT = 1000000000000000000ull;
  if (e >= 0) {
    if (e < 64 && m < (LIMIT >> e)) {
      t.P = m << e;
      return t;
    }
  } else {
    std::uint64_t p = m;
    for (int a = 0; a <= -e && p < LIMIT; ++a) {
      const int b = -e - a;  // |x| = m 5^a 10^-a / 2^b
      if (b < 60 && (1ull << b) < LIMIT) {
        t.P = p;
        t.PEXP = -a;
        t.Q = 1ull << b;
        return t;
      }
      if (p > LIMIT / 5) break;
      p *= 5;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  double value = 0;
  readRealToken(text, value, t);
  return t;
}

// T's leading n x n block, the typed forms of M's.
inline void typedMatrixOf(const SquareMatrix& M, int n, TypedMatrix& T) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) at(T, i, j) = typedOf(at(M, i, j));
}

}  // namespace korap::test
