// SPDX-License-Identifier: MIT
// The two branches of the second pass's tolerance. The squared branch grows as
// N x D1^2 x EPS, which for a large determinant would exceed every pivot (and
// beyond |D1| of about 5.8e163 / sqrt(N) the largest double), so it is bounded
// by the value of the other branch; below that bound it is exactly the squared
// rule.
#include "numeric/tolerance_rule.h"

#include <cassert>
#include <cmath>

#include "numeric/extended.h"
#include "numeric/square_matrix.h"

namespace korap {

void toleranceRule(const double& DET, const int& N, const double& EPS, double& TOL) {
  // N^4 is exact in 32 bits up to N = 215; MAX_ORDER = 99 gives 96059601.
  assert(1 <= N && N <= MAX_ORDER);
  const int n4 = N * N * N * N;
  const Extended bound = multiply(multiply(static_cast<double>(n4), EPS), 10000.0);

  const double d1 = std::fabs(DET);
  if (d1 > 1.0) {
    const Extended squared = multiply(multiply(multiply(static_cast<double>(N), EPS), d1), d1);
    TOL = storeDouble(isLess(squared, bound) ? squared : bound);
  } else {
    TOL = storeDouble(bound);
  }
}

}  // namespace korap
