// SPDX-License-Identifier: MIT
// The solutions through a reduction, every value from the extended arithmetic
// so they are the same on every machine. Nothing is allocated.
#include "numeric/reduction_solves.h"

#include <cmath>

namespace korap {

double guarded(Extended a, bool& beyond) {
  if (isGreater(a, fromDouble(SOLVE_GUARD)) || isLess(a, fromDouble(-SOLVE_GUARD))) {
    beyond = true;
    return 0.0;
  }
  return storeDouble(a);
}

void reductionSolve(const Reduction& R, double (&b)[MAX_ORDER], bool& beyond) {
  for (int p = R.N; p >= lastPivot(R); --p) {
    const int r = R.E.pivotRow[p - 1];
    if (r != p) {
      const double t = b[r - 1];
      b[r - 1] = -b[p - 1];
      b[p - 1] = t;
    }
    const double pivot = l(R, p, p);
    for (int i = 1; i < p; ++i) {
      const double a = above(R, i, p);
      if (std::fabs(a) > R.TOL) b[i - 1] = guarded(subtract(b[i - 1], divide(multiply(a, b[p - 1]), pivot)), beyond);
    }
  }
  for (int k = 1; k <= R.N; ++k) {
    b[k - 1] = guarded(divide(fromDouble(b[k - 1]), l(R, k, k)), beyond);
    for (int j = k + 1; j <= R.N; ++j) b[j - 1] = guarded(subtract(b[j - 1], multiply(l(R, j, k), b[k - 1])), beyond);
  }
}

void reductionSolveTransposed(const Reduction& R, double (&b)[MAX_ORDER], bool& beyond) {
  for (int j = R.N; j >= 1; --j) {
    double s = b[j - 1];
    for (int k = j + 1; k <= R.N; ++k) s = guarded(subtract(s, multiply(l(R, k, j), b[k - 1])), beyond);
    b[j - 1] = guarded(divide(fromDouble(s), l(R, j, j)), beyond);
  }
  for (int p = lastPivot(R); p <= R.N; ++p) {
    const double pivot = l(R, p, p);
    for (int i = 1; i < p; ++i) {
      const double a = above(R, i, p);
      if (std::fabs(a) > R.TOL) b[p - 1] = guarded(subtract(b[p - 1], divide(multiply(a, b[i - 1]), pivot)), beyond);
    }
    const int r = R.E.pivotRow[p - 1];
    if (r != p) {
      const double t = b[r - 1];
      b[r - 1] = b[p - 1];
      b[p - 1] = -t;
    }
  }
}

}  // namespace korap
