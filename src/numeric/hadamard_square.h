// SPDX-License-Identifier: MIT
// The square of the Hadamard bound of a matrix, carried as a significand and a
// power of two.
#pragma once

#include "numeric/square_matrix.h"

namespace korap {

// hadamardSquare sets the square of the Hadamard bound of the leading N x N
// block of M, the product of its column norms, as a significand and a power of
// two, since the product itself can lie far beyond every floating-point range:
//
//   H^2 = prod_j sum_i M(i,j)^2 = H2 x 2^H2EXP
//
// Each column is scaled by the power of two that brings its largest magnitude
// into [1, 2) before its squares are summed, so nothing overflows; an element
// more than 2^1022 times smaller than its column's largest is counted as a
// subnormal or as zero, far below what the bound can show. Every operation is
// one of the extended arithmetic's, so the result is the same on every machine.
//
//   the identity of order 2             -> H2 = 1, H2EXP = 0
//   columns (3, 4) and (0, 2)           -> H^2 = 25 x 4 = 1.5625 x 2^6: H2 = 1.5625, H2EXP = 6
//   columns (2^1000, 2^1000), (2^-1074, 0) -> H^2 = 2^2001 x 2^-2148: H2 = 1, H2EXP = -147
//
//   M      [in] SquareMatrix, finite elements. Only the leading block is read.
//   N      [in] int, 1 <= N <= MAX_ORDER.
//   H2     [out] double. 1 <= H2 < 2, or 0 when a column of the block is zero.
//   H2EXP  [out] int. The power of two; 0 when H2 is 0.
void hadamardSquare(const SquareMatrix& M, const int& N, double& H2, int& H2EXP);

}  // namespace korap
