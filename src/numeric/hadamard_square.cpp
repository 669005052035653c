// SPDX-License-Identifier: MIT
// The Hadamard bound's square, beyond every floating-point range for a large
// matrix, carried as a value near 1 and a power of two; the powers of two come
// from the doubles' own exponent fields, the values from the extended
// arithmetic, so the outcome is the same on every machine.
#include "numeric/hadamard_square.h"

#include <cassert>
#include <cmath>

#include "numeric/extended.h"
#include "numeric/powers_of_two.h"
#include "numeric/scaling.h"

namespace korap {

void hadamardSquare(const SquareMatrix& M, const int& N, double& H2, int& H2EXP) {
  assert(1 <= N && N <= MAX_ORDER);
  // The product of N scaled squared norms, each below 4N = 396 < 2^9, stays
  // below 2^(9 x 99), well inside the double range, and at or above 1.
  Extended product = fromDouble(1.0);
  int exponent = 0;
  double maxima[MAX_ORDER];
  columnMaxima(M, N, maxima);
  for (int J = 1; J <= N; ++J) {
    const double largest = maxima[J - 1];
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

}  // namespace korap
