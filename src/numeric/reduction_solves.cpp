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

namespace {

// b_m = A^-T b_m for K right-hand sides in one walk, each with its own guard,
// every element's operations in the order of the single solution. Every b_m
// is zero from element top on.
template <int K>
void solveTransposed(const Reduction& R, double* const (&b)[K], bool* const (&beyond)[K], const int top) {
  const int N = R.N;
  const double TOL = R.TOL;
  for (int j = top; j >= 1; --j) {
    double s[K];
    for (int m = 0; m < K; ++m) s[m] = b[m][j - 1];
    const double* column = &at(R.L, 1, j);
    for (int k = j; k < top; ++k)
      for (int m = 0; m < K; ++m) s[m] = guarded(subtract(s[m], multiply(column[k], b[m][k])), *beyond[m]);
    for (int m = 0; m < K; ++m) b[m][j - 1] = guarded(divide(fromDouble(s[m]), l(R, j, j)), *beyond[m]);
  }
  for (int p = lastPivot(R); p <= N; ++p) {
    const double pivot = l(R, p, p);
    const double* column = &R.E.above[(p - 1) * MAX_ORDER];
    double bp[K];
    for (int m = 0; m < K; ++m) bp[m] = b[m][p - 1];
    auto step = [&](int i) {
      for (int m = 0; m < K; ++m)
        bp[m] = guarded(subtract(bp[m], divide(multiply(column[i], b[m][i]), pivot)), *beyond[m]);
    };
    if (R.E.eliminatedAll[p - 1]) {
      for (int i = 0; i < p - 1; ++i) step(i);
    } else {
      for (int i = 0; i < p - 1; ++i)
        if (exceedsTolerance(column[i], TOL)) step(i);
    }
    const int r = R.E.pivotRow[p - 1];
    for (int m = 0; m < K; ++m) {
      b[m][p - 1] = bp[m];
      if (r != p) {
        const double t = b[m][r - 1];
        b[m][r - 1] = b[m][p - 1];
        b[m][p - 1] = -t;
      }
    }
  }
}

}  // namespace

void reductionSolveTransposed(const Reduction& R, double (&b)[MAX_ORDER], bool& beyond) {
  // Below the last non-zero element of b the substitution only divides zeros
  // and subtracts zero products: those steps change no value (at most the
  // sign of a zero, which nothing downstream tells apart), so they are left
  // out. A unit vector, as the estimator's steps solve with, costs its index's
  // share of the triangle instead of all of it.
  int top = R.N;
  while (top > 0 && b[top - 1] == 0.0) --top;
  solveTransposed<1>(R, {b}, {&beyond}, top);
}

void reductionSolveTransposed(const Reduction& R, double (&b)[MAX_ORDER], bool& beyondB, double (&c)[MAX_ORDER],
                              bool& beyondC) {
  // Both in full: where one of them has trailing zeros, the steps on them
  // change no value of it, as above.
  solveTransposed<2>(R, {b, c}, {&beyondB, &beyondC}, R.N);
}

}  // namespace korap
