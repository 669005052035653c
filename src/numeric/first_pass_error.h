// SPDX-License-Identifier: MIT
// How far the first pass's determinant can lie from the determinant of the
// matrix as entered, by a bound from the pass's own elimination.
#pragma once

#include "numeric/condition_estimate.h"
#include "numeric/scaling.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"

namespace korap {

// firstPassError bounds how far the first pass's determinant D1 can lie from
// the determinant of the matrix as entered, relative to it:
//
//   KAPPA = estimate of || D^-1 |A^-1| w ||_inf   (roundingWeights, conditionEstimate)
//   ERROR = 2^-53 x (KAPPA + N) + 2^-1074 / |D1| for a subnormal D1
//
// 2^-53 x KAPPA is the first-order change of the determinant that the
// elimination's rounding can cause, weighted by how the inverse carries it;
// 2^-53 x N bounds the rounding of the N products of the diagonal (each
// rounded to 53 bits, its exponent unbounded), and a D1 that rounded among the
// subnormals adds its last bit. Over
// every family of the accuracy benchmark ERROR lay above the first pass's
// actual error. When ERROR exceeds 1e-3,
// CONDITION is the 1-norm condition of the equilibrated matrix
// (oneNormCondition), by which the matrix is singular to working precision
// from 1e16 up; otherwise it is not needed and left 0, and the rows of A are
// never measured: a bound that vouches needs only the columns' scales.
//
//   rows (2, 0), (0, 3)                  -> KAPPA = 0 (nothing eliminated), ERROR = 2^-52
//   rows (1, 1), (1, 1 + 2^-52)          -> KAPPA about 2^53, ERROR about 1,
//                                           CONDITION about 1.8e16
//   a diagonal element at or below TOL   -> KAPPA = ERROR = CONDITION = +infinity
//   diag(2^-600, 2^-600), D1 underflows  -> KAPPA = 0, ERROR = +infinity, CONDITION = 1
//
//   L          [in] SquareMatrix, the first pass's reduction.
//   E          [in] Eliminations of the first pass.
//   N          [in] int, 1 <= N <= MAX_ORDER.
//   TOL        [in] double, the first pass's tolerance.
//   A          [in] SquareMatrix, the matrix as entered; read only when ERROR
//              exceeds 1e-3, for its equilibration.
//   S          [in] int[MAX_ORDER], columnScales of A.
//   KAPPA      [out] double >= 0, or +infinity.
//   ERROR      [out] double >= 0, or +infinity.
//   CONDITION  [out] double >= 0, or +infinity; 0 when ERROR <= 1e-3.
void firstPassError(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                    const SquareMatrix& A, const int (&S)[MAX_ORDER], double& KAPPA, double& ERROR,
                    double& CONDITION);

}  // namespace korap
