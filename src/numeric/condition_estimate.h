// SPDX-License-Identifier: MIT
// How far the rounding of a reduction can move its determinant: a 1-norm
// estimate, in the manner of Hager and Higham, of how strongly the inverse of
// the matrix turns the rounding weights (rounding_weights.h) into a relative
// change of the determinant. Everything is computed from
// the reduced matrix L and the Eliminations of the pass, with the program's
// extended arithmetic, so the estimate is the same on every machine.
#pragma once

#include "numeric/scaling.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"

namespace korap {

// conditionEstimate sets KAPPA to an estimate, from below, of
//
//   || D^-1 |A^-1| w ||_inf  =  max_j ( sum_k |A^-1(j,k)| w(k) ) / d(j),   d(j) = 2^-S(j),
//
// A the matrix that the reduction (L, E) reduced: Hager's 1-norm estimator as
// Higham refined it (at most five steps, then the alternating vector), applied
// to the transpose of D^-1 A^-1 diag(w), whose products need one solution with
// A or with A transposed each, from the reduction. With w = |A| d it is the
// condition number cond(A) = || D^-1 |A^-1| |A| D e ||_inf, which row scaling
// and scaling of columns by powers of two leave unchanged:
//
//   A diagonal                                  -> 1
//   A = rows (1, 0), (-2, 1): d = (1/2, 1)       -> cond = max(1, 3) = 3
//   Hilbert matrix of order 4                   -> its cond from the exact inverse
//
//   L, E, N, TOL, S  [in] as for roundingWeights; w [in] non-negative weights.
//   KAPPA            [out] double, at most the true norm up to rounding; +infinity
//                    when a value on the way would exceed 2^1000.
void conditionEstimate(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                       const int (&S)[MAX_ORDER], const double (&w)[MAX_ORDER], double& KAPPA);

// componentwiseCondition sets KAPPA to the sum the estimate above bounds row
// by row, taken element by element and in full:
//
//   KAPPA = sum_{i,j} |A^-1(j,i)| W(i,j),   W = P^-1 ( diag(t) |L| + |U'| |L| + 2^53 |Z| ),
//
// W the weights of roundingWeights before they are summed over the columns.
// The first-order change of the determinant is tr(A^-1 F) with |F| <= 2^-53 W,
// so 2^-53 KAPPA bounds it, whatever the sizes of the rows and columns: a
// weight counts only where its element stands, while the row sums let the
// largest element of a row stand in for all of them. It costs N solutions and
// N sets of weights, N^3 operations, where the estimate costs a few N^2.
//
//   A diagonal                           -> 0 (nothing eliminated)
//   rows (5.7e6, -3.5e-7, -6.8e11), (-2.9e-12, -8.0e-3, 2.1e-4),
//        (4.0e-10, -1.7e-3, 1.8e-8)      -> about 1.7e2, where the estimate
//                                           above gives about 1.5e17
//
//   L, E, N, TOL  [in] as for roundingWeights.
//   KAPPA         [out] double >= 0; +infinity when a value on the way would
//                 exceed 2^1000.
void componentwiseCondition(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                            double& KAPPA);

// oneNormCondition sets CONDITION to the 1-norm condition number of the
// equilibrated matrix, || 2^-R A 2^-S ||_1 || (2^-R A 2^-S)^-1 ||_1, the second
// factor estimated from below with Hager's estimator and the reduction:
//
//   rows (1, 1), (1, 1 + 2^-52)   -> (2 + 2^-52)^2 / 2^-52, about 1.8e16
//
//   L, E, N, TOL  [in] as for roundingWeights.
//   scales        [in] Scales, equilibrate of the matrix as entered.
//   CONDITION     [out] double; +infinity when a value on the way would exceed 2^1000.
void oneNormCondition(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                      const Scales& scales, double& CONDITION);

}  // namespace korap
