// SPDX-License-Identifier: MIT
// The conditions of a reduction, from the 1-norm estimator on the reduction's
// solutions (one_norm_estimate.h) or, element by element, from the solutions
// and the rounding weights themselves. Every value is stored through the
// solutions' guard: beyond it the condition is +infinity.
#include "numeric/condition_estimate.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "numeric/extended.h"
#include "numeric/one_norm_estimate.h"
#include "numeric/powers_of_two.h"
#include "numeric/reduction_solves.h"
#include "numeric/rounding_weights.h"

namespace korap {

void conditionEstimate(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                       const int (&S)[MAX_ORDER], const double (&w)[MAX_ORDER], double& KAPPA) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  // B = diag(w) A^-T D^-1, whose 1-norm is the infinity norm of D^-1 A^-1 diag(w).
  KAPPA = oneNormEstimate(Operator{R, true, S, nullptr, w});
}

void componentwiseCondition(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                            double& KAPPA) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  bool beyond = false;
  // Which rows an elimination changed, as roundingWeights follows them.
  bool changed[MAX_ORDER];
  changedRows(R, changed);
  Extended sum = fromDouble(0.0);
  for (int j = 1; j <= N && !beyond; ++j) {
    // Row j of A^-1, as A^-T e_j.
    double x[MAX_ORDER] = {};
    x[j - 1] = 1.0;
    reductionSolveTransposed(R, x, beyond);
    // Column j of the weight matrix: the weights of roundingWeights for d = e_j,
    // so only column j of |L| and the elements dropped from column j count.
    double y[MAX_ORDER] = {}, w[MAX_ORDER] = {};
    for (int i = j; i <= N; ++i) y[i - 1] = std::fabs(l(R, i, j));
    for (int i = 1; i <= N; ++i) w[i - 1] = changed[i - 1] ? y[i - 1] : 0.0;
    for (int p = lastPivot(R); p <= N; ++p) {
      const double pivot = std::fabs(l(R, p, p));
      for (int i = 1; i < p; ++i) {
        const double a = std::fabs(above(R, i, p));
        if (a > TOL) {
          if (y[p - 1] != 0.0) w[i - 1] = guarded(add(divide(multiply(a, y[p - 1]), pivot), w[i - 1]), beyond);
        } else if (a != 0.0 && p == j) {
          w[i - 1] = guarded(add(scaled(a, ROUNDING_EXPONENT), w[i - 1]), beyond);
        }
      }
      const int r = E.pivotRow[p - 1];
      const double t = w[r - 1];
      w[r - 1] = w[p - 1];
      w[p - 1] = t;
    }
    Extended term = fromDouble(0.0);
    for (int i = 0; i < N; ++i) term = add(term, guarded(multiply(std::fabs(x[i]), w[i]), beyond));
    sum = add(sum, guarded(term, beyond));
  }
  KAPPA = beyond ? std::numeric_limits<double>::infinity() : guarded(sum, beyond);
  if (beyond) KAPPA = std::numeric_limits<double>::infinity();
}

void oneNormCondition(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                      const Scales& scales, double& CONDITION) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  // The inverse of 2^-R A 2^-S is 2^S A^-1 2^R.
  const double inverse = oneNormEstimate(Operator{R, false, scales.row, scales.column, nullptr});
  CONDITION = inverse == std::numeric_limits<double>::infinity()
                  ? inverse
                  : storeDouble(multiply(inverse, scales.norm));
}

}  // namespace korap
