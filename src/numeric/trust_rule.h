// SPDX-License-Identifier: MIT
// The third reason for the warning: the first pass's determinant may be off by
// more than 1e-3 by a bound from its own elimination, or the matrix is not
// singular to working precision by that bound and the second pass's
// determinant strays from the first.
#pragma once

#include "numeric/condition_estimate.h"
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
// from 1e16 up; otherwise it is not needed and left 0.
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
//   scales     [in] Scales, equilibrate of the matrix as entered.
//   KAPPA      [out] double >= 0, or +infinity.
//   ERROR      [out] double >= 0, or +infinity.
//   CONDITION  [out] double >= 0, or +infinity; 0 when ERROR <= 1e-3.
void firstPassError(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                    const Scales& scales, double& KAPPA, double& ERROR, double& CONDITION);

// trustRule sets unstableFlag, D1 and D2 the determinants of the first and the
// second pass, when
//
//   ERROR > 1e-3, unless CONDITION >= 1e16 and D2 = 0   (the result may be off;
//                                        a 0 for a matrix singular to working
//                                        precision is as good an answer as any)
//   ERROR <= 1e-3 and |D2 - D1| > 2^-20 x |D1|          (the second pass strays
//                                        from a first pass the bound vouches for)
//
//   ERROR = 1e-3,            D1 = D2 = 1                    -> left
//   ERROR = 1e-3 + 2^-62,    D1 = D2 = 1                    -> set
//   ERROR = +inf, CONDITION = +inf,  D2 = 0                 -> left
//   ERROR = +inf, CONDITION = +inf,  D2 = 2^-12             -> set
//   ERROR = 1,    CONDITION = 1e16 - 2,  D2 = 0             -> set
//   ERROR = 1e-4, D1 = 1, D2 = 1 + 2^-19                    -> set
//
//   D1, D2             [in] double, finite.
//   ERROR, CONDITION   [in] as firstPassError gives them.
//   unstableFlag       [in,out] bool. Set when either condition holds; never cleared here.
void trustRule(const double& D1, const double& D2, const double& ERROR, const double& CONDITION, bool& unstableFlag);

// passesAgree says whether the second pass's determinant D2 lies within 2^-20
// of the first pass's D1, the gap formed in the extended format:
//
//   |D2 - D1| <= 2^-20 x |D1|
//
//   D1 = 1,  D2 = 1 + 2^-20         -> agree
//   D1 = 1,  D2 = 1 + 2^-20 + 2^-52 -> disagree
//   D1 = 0,  D2 = 0                 -> agree;   D1 = 0, D2 = 2^-1074 -> disagree
//
//   D1, D2  [in] double, finite.
//   agree   [out] bool.
void passesAgree(const double& D1, const double& D2, bool& agree);

}  // namespace korap
