// SPDX-License-Identifier: MIT
// The matrix as entered measured by powers of two: the largest magnitude of
// each column, the column and row scales that equilibrate it, and the 1-norm
// of the equilibrated matrix. Powers of two change no significand, so the
// scaled values are exact.
#pragma once

#include "numeric/square_matrix.h"

namespace korap {

// columnMaxima sets largest(j) = max_i |M(i,j)| for each column j of the
// leading N x N block of M, the one place the columns' largest elements are
// found.
//
//   columns (3, -4) and (0, 0.25)  -> largest = (4, 0.25)
//
//   M        [in] SquareMatrix, finite elements; only the leading block is read.
//   N        [in] int, 1 <= N <= MAX_ORDER.
//   largest  [out] double[MAX_ORDER]; largest(j) at j - 1 for j = 1 ... N.
void columnMaxima(const SquareMatrix& M, const int& N, double (&largest)[MAX_ORDER]);

// The powers of two that equilibrate the matrix as entered, 2^-R A 2^-S, and
// the 1-norm of the equilibrated matrix.
struct Scales {
  int column[MAX_ORDER];  // S(j), columnScales
  int row[MAX_ORDER];     // R(i): 2^R(i) <= max_j |A(i,j)| 2^-S(j) < 2^(R(i)+1), 0 for a zero row
  double norm;            // || 2^-R A 2^-S ||_1, at most 2N
};

// equilibrate sets the column scales S, then the scales R of the rows of the
// matrix with its columns scaled, then the 1-norm of the equilibrated matrix,
// whose every row and column has its largest magnitude in [1, 2). Scaling the
// rows of M by powers of two changes S only in what they are measured against;
// the equilibrated matrix stays the same when its columns are scaled so.
//
//   rows (1, 1), (1, 1 + 2^-52)   -> S = (0, 0), R = (0, 0), norm = 2 + 2^-52
//   rows (4, 0), (0, 2^-10)       -> S = (2, -10), R = (0, 0), norm = 1
//
//   M       [in] SquareMatrix, finite elements; only the leading block is read.
//   N       [in] int, 1 <= N <= MAX_ORDER.
//   scales  [out] Scales, for the first N rows and columns.
void equilibrate(const SquareMatrix& M, const int& N, Scales& scales);

// columnScales sets S(j) with 2^S(j) <= max_i |M(i,j)| < 2^(S(j)+1) for each
// column j of the leading N x N block of M (0 for a zero column). The estimate
// measures column j in units of 2^S(j), so scaling a column by a power of two
// changes nothing in it.
//
//   columns (3, -4) and (0, 0.25)  -> S = (2, -2)
//
//   M  [in] SquareMatrix, finite elements; only the leading block is read.
//   N  [in] int, 1 <= N <= MAX_ORDER.
//   S  [out] int[MAX_ORDER]; S(j) at j - 1 for j = 1 ... N.
void columnScales(const SquareMatrix& M, const int& N, int (&S)[MAX_ORDER]);

}  // namespace korap
