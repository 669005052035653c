// SPDX-License-Identifier: MIT
// The passes' agreement test. Magnitudes that lie beyond every floating-point
// range (the Hadamard bound of a large matrix, the square of a large
// determinant) are carried as a value near 1 and a power of two; the powers of
// two come from the doubles' own exponent fields, the values from the extended
// arithmetic, so the outcome is the same on every machine.
#include "numeric/stability_rule.h"

#include <cassert>
#include <cmath>

#include "numeric/extended.h"
#include "numeric/powers_of_two.h"

namespace korap {

namespace {

constexpr double RELATIVE_GAP = 0x1p-20;  // the passes disagree beyond this part of D1
constexpr int NOISE_EXPONENT = -100;      // D1^2 stands clear of the noise above 2^-100 x H^2

}  // namespace

void hadamardSquare(const SquareMatrix& M, const int& N, double& H2, int& H2EXP) {
  assert(1 <= N && N <= MAX_ORDER);
  // The product of N scaled squared norms, each below 4N = 396 < 2^9, stays
  // below 2^(9 x 99), well inside the double range, and at or above 1.
  Extended product = fromDouble(1.0);
  int exponent = 0;
  for (int J = 1; J <= N; ++J) {
    double largest = 0.0;
    for (int I = 1; I <= N; ++I)
      if (std::fabs(at(M, I, J)) > largest) largest = std::fabs(at(M, I, J));
    if (largest == 0.0) {  // a zero column: the bound is 0
      H2 = 0.0;
      H2EXP = 0;
      return;
    }
    // Scaled by 2^-k, the column's largest magnitude lies in [1, 2) and its
    // squared norm in [1, 4N).
    const int k = binaryExponent(largest);
    Extended norm2 = fromDouble(0.0);
    for (int I = 1; I <= N; ++I) {
      const double x = storeDouble(scaled(at(M, I, J), -k));
      norm2 = add(norm2, storeDouble(multiply(x, x)));
    }
    product = multiply(product, storeDouble(norm2));
    exponent += 2 * k;
  }
  const double p = storeDouble(product);
  const int e = binaryExponent(p);
  H2 = storeDouble(multiply(p, powerOfTwo(-e)));
  H2EXP = exponent + e;
}

void stabilityRule(const double& D1, const double& D2, const double& H2, const int& H2EXP, bool& unstableFlag) {
  assert(H2 == 0.0 || (1.0 <= H2 && H2 < 2.0));
  if (D1 == 0.0) return;  // nothing stands clear of the noise

  // Do the passes disagree beyond rounding?
  const double d1 = std::fabs(D1);
  const Extended gap = subtract(D2, fromDouble(D1));
  if (!isGreater(gap, multiply(d1, RELATIVE_GAP)) && !isLess(gap, multiply(-d1, RELATIVE_GAP))) return;

  // Does D1 stand clear of the noise? With |D1| = m x 2^e, 1 <= m < 2, the test
  // D1^2 > 2^-100 x H2 x 2^H2EXP is m^2 x 2^d > H2 with d = 2e + 100 - H2EXP;
  // m^2 lies in [1, 4) and H2 in [1, 2), so only d = -1 and d = 0 need the values.
  if (H2 == 0.0) {
    unstableFlag = true;
    return;
  }
  const int e = binaryExponent(d1);
  const double m = storeDouble(scaled(d1, -e));
  const int d = 2 * e - NOISE_EXPONENT - H2EXP;
  if (d >= 1 || (d >= -1 && isGreater(multiply(multiply(m, m), powerOfTwo(d)), fromDouble(H2))))
    unstableFlag = true;
}

}  // namespace korap
