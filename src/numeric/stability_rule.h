// SPDX-License-Identifier: MIT
// The second reason for the warning: the two passes' determinants disagree
// while the first one stands clear of its own rounding noise.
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

// stabilityRule sets unstableFlag, with D1 and D2 the determinants of the first
// and second pass and H the Hadamard bound of the matrix as entered, when
//
//   |D2 - D1| > 2^-20 x |D1|     and     |D1| > 2^-50 x H,
//
// the second compared as D1^2 > 2^-100 x H^2, so no square root is taken.
// The second pass can change the determinant only where its tolerance replaces
// elements by zero; a change beyond 2^-20 of D1 is one the first pass's rounding
// cannot explain. An exactly singular matrix leaves rounding noise in D1 (never
// above 2^-52.6 x H over some 18,000 singular integer matrices of orders 3 to
// 99), so a D1 at or below 2^-50 x H (8.9e-16 x H) cannot be told from it and
// is left alone here: zero and every other value at that level never warn by
// this rule. The first pass's error bound (trust_rule.h) tells such a D1 from
// noise where this rule cannot.
//
//   D1 = 3 x 2^-40,  D2 = 0,              H = 1       -> set
//   D1 = 1,          D2 = 1 + 2^-20,      H = 1       -> left (a change of exactly 2^-20)
//   D1 = 2^-52,      D2 = 0,              H = 2       -> left (D1 at the noise level: rows (1,1), (1, 1 + 2^-52))
//   D1 = 0,          D2 = anything                    -> left
//
//   D1, D2        [in] double, finite.
//   H2, H2EXP     [in] H^2 as hadamardSquare gives it.
//   unstableFlag  [in,out] bool. Set when both conditions hold; never cleared
//                 here (the caller clears it).
void stabilityRule(const double& D1, const double& D2, const double& H2, const int& H2EXP, bool& unstableFlag);

}  // namespace korap
