// SPDX-License-Identifier: MIT
// The product of the diagonal as a significand in [1, 2) and a power of two.
// Every element is split the same way, exactly, so each step multiplies two
// values near 1: the extended product rounds as the unscaled one would, and
// its store to a double rounds to 53 bits wherever the unscaled value lies.
// Only the last step meets the double range, when the scaled product is
// stored once.
#include "numeric/pivot_product.h"

#include <cassert>
#include <cmath>

#include "numeric/extended.h"
#include "numeric/powers_of_two.h"

namespace korap {

namespace {

// Beyond these powers of two the last product, whose significand lies in
// [1, 4), overflows or rounds to zero whatever its bits; bringing the power
// within them keeps the scaling inside the extended range.
constexpr int HIGHEST = 1100;
constexpr int LOWEST = -1200;

}  // namespace

void pivotProduct(const SquareMatrix& M, const int& N, const int& LD, const double& TOL, double& DET) {
  assert(1 <= N && N <= LD && LD <= MAX_ORDER);
  assert(TOL >= 0.0);
  double P = 1.0;  // the partial product is P x 2^K, 1 <= |P| < 2
  int K = 0;
  for (int j = 1; j <= N; ++j) {
    const double d = M.cell[(j - 1) * LD + (j - 1)];
    if (!(std::fabs(d) > TOL)) {  // later diagonal elements are not looked at
      DET = 0.0;
      return;
    }
    const int e = binaryExponent(d);
    const Extended x = multiply(storeDouble(scaled(d, -e)), P);  // exact split of d; |x| in [1, 4)
    if (j == N) {
      int s = K + e;
      if (s > HIGHEST) s = HIGHEST;
      if (s < LOWEST) s = LOWEST;
      DET = storeDouble(scaled(x, s));
      return;
    }
    const double q = storeDouble(x);  // 1 <= |q| <= 4
    const int f = binaryExponent(q);
    P = storeDouble(scaled(q, -f));
    K += e + f;
  }
}

}  // namespace korap
