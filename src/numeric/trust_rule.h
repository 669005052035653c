// SPDX-License-Identifier: MIT
// The third reason for the warning: the first pass's determinant may be off by
// more than 1e-3 by a bound from its own elimination, or the matrix is not
// singular to working precision by that bound and the second pass's
// determinant strays from the first.
#pragma once

#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"

namespace korap {

// firstPassError bounds how far the first pass's determinant D1 can lie from
// the determinant of the matrix as entered, relative to it:
//
//   KAPPA = estimate of || D^-1 |A^-1| w ||_inf        (conditionEstimate, roundingWeights)
//   ERROR = 2^-53 x KAPPA + the product's own rounding beyond 2^-53
//
// 2^-53 x KAPPA is the first-order change of the determinant that the
// elimination's rounding can cause, weighted by how the inverse carries it; over
// every family of the accuracy benchmark it lay above the first pass's actual
// error. The product of the diagonal adds 2^-1074 / |P| for each partial
// product P that rounded into the subnormal range. KAPPA is the condition of
// the determinant; the matrix is singular to working precision when it is
// 1e16 or more.
//
//   rows (2, 0), (0, 3)            -> KAPPA = 0, ERROR = 0 (nothing was rounded)
//   a diagonal element at or below TOL (D1 = 0 for a singular matrix)
//                                  -> KAPPA = ERROR = +infinity
//   diag(2^-600, 2^-600): D1 underflows to 0 -> KAPPA = 0, ERROR = +infinity
//
//   L      [in] SquareMatrix, the first pass's reduction.
//   E      [in] Eliminations of the first pass.
//   N      [in] int, 1 <= N <= MAX_ORDER.
//   TOL    [in] double, the first pass's tolerance.
//   S      [in] int[MAX_ORDER], columnScales of the matrix as entered.
//   KAPPA  [out] double >= 0, or +infinity.
//   ERROR  [out] double >= 0, or +infinity.
void firstPassError(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                    const int (&S)[MAX_ORDER], double& KAPPA, double& ERROR);

// trustRule sets unstableFlag, D1 and D2 the determinants of the first and the
// second pass, when
//
//   ERROR > 1e-3, unless KAPPA >= 1e16 and D2 = 0   (the result may be off; a 0
//                                                    for a matrix singular to
//                                                    working precision is as good
//                                                    an answer as any), or
//   KAPPA < 1e16 and |D2 - D1| > 2^-20 x |D1|       (the second pass strays from
//                                                    a first pass that can be told
//                                                    from a singular one)
//
//   ERROR = 1e-3 and one step,   KAPPA = 1e12                 -> set
//   ERROR = +inf, KAPPA = +inf,  D2 = 0                       -> left
//   ERROR = +inf, KAPPA = +inf,  D2 = 2^-12                   -> set
//   ERROR = 1e-4, KAPPA = 1e12,  D1 = 1, D2 = 1 + 2^-19       -> set
//   ERROR = 1,    KAPPA = 1e16,  D1 = 1, D2 = 0               -> left
//
//   D1, D2        [in] double, finite.
//   KAPPA, ERROR  [in] as firstPassError gives them.
//   unstableFlag  [in,out] bool. Set when either condition holds; never cleared here.
void trustRule(const double& D1, const double& D2, const double& KAPPA, const double& ERROR, bool& unstableFlag);

}  // namespace korap
