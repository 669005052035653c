// SPDX-License-Identifier: MIT
// The determinant of a reduced matrix: the product of its diagonal, with the
// exponent of the partial products carried apart, so that a determinant that
// is a double comes out whatever the partial products pass through on the way.
#pragma once

#include "numeric/square_matrix.h"

namespace korap {

// pivotProduct sets DET = M(1,1) x M(2,2) x ... x M(N,N), or 0.0 from the first
// diagonal element of magnitude <= TOL on (later ones are not looked at).
// Each partial product is the extended product of the element and the one
// before it, rounded to 53 bits as a double with an unbounded exponent would
// round it; only the last one is stored to a double, subnormal or zero when it
// lies below the range. Where every partial product is a normal double this is
// DET = storeDouble(multiply(M(j,j), DET)) for j = 1 ... N, to the bit.
//
//   diagonal (-0.5, 4)                   -> -2
//   diagonal (1e300, 1e300, 1e-300, 1e-300) -> 1.0000000000000002  (no overflow on the way)
//   diagonal (2^-600, 2^-600, 2^700)     -> 2^-500   (the partial 2^-1200 is carried)
//   diagonal (2^-600, 2^-600)            -> 0        (the determinant lies below every double)
//   diagonal (2^600, 2^600)              -> failMath(MATH_OVERFLOW)
//   diagonal (1e300, 1e300, 0)           -> 0        (the zero ends the product)
//
//   M    [in] SquareMatrix; element (i,j) at (j-1) x LD + (i-1). Only the
//        diagonal of the leading N x N block is read; finite elements.
//   N    [in] int, 1 <= N <= LD.
//   LD   [in] int, N <= LD <= MAX_ORDER. The leading dimension.
//   TOL  [in] double, TOL >= 0.
//   DET  [out] double. A determinant beyond the largest double ends the program
//        through failMath(MATH_OVERFLOW).
void pivotProduct(const SquareMatrix& M, const int& N, const int& LD, const double& TOL, double& DET);

}  // namespace korap
