// SPDX-License-Identifier: MIT
// The solutions through a reduction, every value from the extended arithmetic
// so they are the same on every machine. Nothing is allocated. The loops read
// the record and the solution through local copies of what stays fixed within
// a column, since a store into b could otherwise alias every one of them and
// each element updated would reload them; the order of the operations and
// every rounding are those of the steps as written.
#include "numeric/reduction_solves.h"

#include <cmath>

namespace korap {

void reductionSolve(const Reduction& R, double (&b)[MAX_ORDER], bool& beyond) {
  const int N = R.N;
  const double TOL = R.TOL;
  for (int p = N; p >= lastPivot(R); --p) {
    const int r = R.E.pivotRow[p - 1];
    if (r != p) {
      const double t = b[r - 1];
      b[r - 1] = -b[p - 1];
      b[p - 1] = t;
    }
    const double pivot = l(R, p, p);
    const double bp = b[p - 1];
    const double* column = &R.E.above[(p - 1) * MAX_ORDER];
    if (R.E.eliminatedAll[p - 1]) {
      for (int i = 0; i < p - 1; ++i)
        guardedStore(subtract(b[i], divide(multiply(column[i], bp), pivot)), b[i], beyond);
    } else {
      for (int i = 0; i < p - 1; ++i) {
        const double a = column[i];
        if (exceedsTolerance(a, TOL)) guardedStore(subtract(b[i], divide(multiply(a, bp), pivot)), b[i], beyond);
      }
    }
  }
  for (int k = 1; k <= N; ++k) {
    const double bk = guarded(divide(fromDouble(b[k - 1]), l(R, k, k)), beyond);
    b[k - 1] = bk;
    const double* column = &at(R.L, 1, k);
    for (int j = k; j < N; ++j) guardedStore(subtract(b[j], multiply(column[j], bk)), b[j], beyond);
  }
}

void reductionSolveTransposed(const Reduction& R, double (&b)[MAX_ORDER], bool& beyond) {
  const int N = R.N;
  const double TOL = R.TOL;
  // Below the last non-zero element of b the substitution only divides zeros
  // and subtracts zero products: those steps change no value (at most the
  // sign of a zero, which nothing downstream tells apart), so they are left
  // out. A unit vector, as the estimator's steps solve with, costs its index's
  // share of the triangle instead of all of it.
  int top = N;
  while (top > 0 && b[top - 1] == 0.0) --top;
  for (int j = top; j >= 1; --j) {
    double s = b[j - 1];
    const double* column = &at(R.L, 1, j);
    for (int k = j; k < top; ++k) s = guarded(subtract(s, multiply(column[k], b[k])), beyond);
    b[j - 1] = guarded(divide(fromDouble(s), l(R, j, j)), beyond);
  }
  for (int p = lastPivot(R); p <= N; ++p) {
    const double pivot = l(R, p, p);
    const double* column = &R.E.above[(p - 1) * MAX_ORDER];
    double bp = b[p - 1];
    if (R.E.eliminatedAll[p - 1]) {
      for (int i = 0; i < p - 1; ++i) bp = guarded(subtract(bp, divide(multiply(column[i], b[i]), pivot)), beyond);
    } else {
      for (int i = 0; i < p - 1; ++i) {
        const double a = column[i];
        if (exceedsTolerance(a, TOL)) bp = guarded(subtract(bp, divide(multiply(a, b[i]), pivot)), beyond);
      }
    }
    b[p - 1] = bp;
    const int r = R.E.pivotRow[p - 1];
    if (r != p) {
      const double t = b[r - 1];
      b[r - 1] = b[p - 1];
      b[p - 1] = -t;
    }
  }
}

void reductionSolveTransposed(const Reduction& R, double (&b)[MAX_ORDER], bool& beyondB, double (&c)[MAX_ORDER],
                              bool& beyondC) {
  const int N = R.N;
  const double TOL = R.TOL;
  // Both in full: where one of them has trailing zeros, the steps on them
  // change no value of it, as above.
  for (int j = N; j >= 1; --j) {
    double s = b[j - 1], t = c[j - 1];
    const double* column = &at(R.L, 1, j);
    for (int k = j; k < N; ++k) {
      s = guarded(subtract(s, multiply(column[k], b[k])), beyondB);
      t = guarded(subtract(t, multiply(column[k], c[k])), beyondC);
    }
    b[j - 1] = guarded(divide(fromDouble(s), l(R, j, j)), beyondB);
    c[j - 1] = guarded(divide(fromDouble(t), l(R, j, j)), beyondC);
  }
  for (int p = lastPivot(R); p <= N; ++p) {
    const double pivot = l(R, p, p);
    const double* column = &R.E.above[(p - 1) * MAX_ORDER];
    double bp = b[p - 1], cp = c[p - 1];
    if (R.E.eliminatedAll[p - 1]) {
      for (int i = 0; i < p - 1; ++i) {
        bp = guarded(subtract(bp, divide(multiply(column[i], b[i]), pivot)), beyondB);
        cp = guarded(subtract(cp, divide(multiply(column[i], c[i]), pivot)), beyondC);
      }
    } else {
      for (int i = 0; i < p - 1; ++i) {
        const double a = column[i];
        if (exceedsTolerance(a, TOL)) {
          bp = guarded(subtract(bp, divide(multiply(a, b[i]), pivot)), beyondB);
          cp = guarded(subtract(cp, divide(multiply(a, c[i]), pivot)), beyondC);
        }
      }
    }
    b[p - 1] = bp;
    c[p - 1] = cp;
    const int r = R.E.pivotRow[p - 1];
    if (r != p) {
      const double u = b[r - 1], v = c[r - 1];
      b[r - 1] = b[p - 1];
      b[p - 1] = -u;
      c[r - 1] = c[p - 1];
      c[p - 1] = -v;
    }
  }
}

}  // namespace korap
