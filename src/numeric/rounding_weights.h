// SPDX-License-Identifier: MIT
// The weights of the rounding errors a reduction's elimination made, row by
// row of the matrix as entered.
#pragma once

#include "numeric/reduction_solves.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"

namespace korap {

constexpr int ROUNDING_EXPONENT = 53;  // an element replaced by zero weighs 2^53 of its size

// changedRows sets changed(i) for each row of the matrix as entered that an
// elimination of the reduction R ever changed; the flags follow the rows
// through the exchanges, in the order of the column steps.
void changedRows(const Reduction& R, bool (&changed)[MAX_ORDER]);

// roundingWeights sets the weights of the reduction's rounding errors,
//
//   w = P^-1 ( diag(t) |L| d + |U'| |L| d + 2^53 |Z| d ),   d(j) = 2^-S(j),
//
// where the reduction is P A = U L (U unit upper triangular, P the row
// exchanges, L the reduced matrix), U' the part of U above its diagonal, t(i) = 1
// for a row that was ever changed by an elimination and 0 for one that never
// was, and Z the elements at or below TOL (not zero) that the elimination
// replaced by zero instead of eliminating, in their places above the pivots.
// The error of a row operation stored to a double is at most 2^-53 of what
// took part in it, so the elimination's result is the exact reduction of a
// matrix A + F with |F| d <= 2^-53 w (to first order): an untouched row carries
// no error, an element replaced by zero an error of its own size.
//
//   rows (2, 0), (0, 3)   -> w = (0, 0)        (nothing eliminated)
//   rows (1, 1), (1, 2)   -> w = (1.5, 0)      (row 1: |L(1,1)| + |U(1,2)| |L(2,1)|)
//
//   L       [in] SquareMatrix, the reduced block of a pass whose diagonal
//           elements all exceed TOL.
//   E       [in] Eliminations of that pass.
//   N       [in] int, 1 <= N <= MAX_ORDER.
//   TOL     [in] double, the pass's tolerance.
//   S       [in] int[MAX_ORDER], columnScales of the matrix as entered.
//   w       [out] double[MAX_ORDER], w(i) at i - 1.
//   beyond  [out] bool. Set, and w meaningless, when a weight would exceed 2^1000.
void roundingWeights(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                     const int (&S)[MAX_ORDER], double (&w)[MAX_ORDER], bool& beyond);

}  // namespace korap
