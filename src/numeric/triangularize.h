// SPDX-License-Identifier: MIT
// Reduction of a square block to lower-triangular form, and its determinant.
#pragma once

#include "numeric/square_matrix.h"

namespace korap {

// triangularize reduces the leading N x N block of M in place to lower-triangular
// form L by row exchanges and row operations, working from column N down to
// column 2, and sets DET = L(1,1) x L(2,2) x ... x L(N,N):
//
//   det(M) = det(L) = DET   (up to rounding, and to what TOL replaces by zero)
//
// Column p takes as pivot the element of largest magnitude in rows 1..p (the
// diagonal wins every tie, then the smallest row); the row moved out of the pivot
// place is negated, so no exchange changes the determinant's sign. Elements
// above the pivot are eliminated as M(i,L) - (M(p,L) x M(i,p)) / M(p,p), formed in
// the extended format and rounded once when stored. TOL decides three things:
// a pivot of magnitude <= TOL is small (its column is cleared in rows 1..p and,
// unless it was exactly zero, unstableFlag is set); an element above a pivot of
// magnitude <= TOL is replaced by +0.0 without touching its row; a diagonal
// element of magnitude <= TOL makes DET = 0.
//
//   M             [in,out] SquareMatrix; element (i,j) at (j-1) x LD + (i-1).
//                 On entry the block to reduce. On exit M(i,j) = +0.0 for
//                 i < j <= N, the reduced values on and below the diagonal, and
//                 zeros in rows 1..p of a column p whose pivot was small. Nothing
//                 outside the block is read or written.
//   N             [in] int, 1 <= N <= LD. The order of the block.
//   LD            [in] int, N <= LD <= MAX_ORDER. The leading dimension: the
//                 distance between the starts of two columns (99 in this program).
//   TOL           [in] double, TOL >= 0. The tolerance.
//   DET           [out] double. Its value on entry is ignored. On exit the
//                 product of the diagonal, or 0.0 from the first diagonal element
//                 of magnitude <= TOL; every partial product is rounded to 53
//                 bits, its exponent unbounded (pivotProduct).
//   unstableFlag  [in,out] bool. Set when a small pivot was not exactly zero;
//                 never cleared here (the caller clears it).
//
// A matrix element that would exceed the largest double, or a determinant
// beyond it, ends the program through failMath(MATH_OVERFLOW); no division by zero can happen, since only
// pivots of magnitude above TOL >= 0 divide.
void triangularize(SquareMatrix& M, const int& N, const int& LD, const double& TOL, double& DET,
                   bool& unstableFlag);

// What a reduction leaves out of the reduced matrix, for a caller that needs
// its factors. The elimination forms no multipliers and clears the column above
// each pivot, so the elements that stood there when the pivot was taken are
// kept here instead, with the row each pivot came from:
//
//   above(i, p) = M(i, p) after the exchange of column p's step, i < p
//   pivotRow(p) = r, the row exchanged with row p (p itself when none was)
//
// for every column step p. Together with the reduced matrix L they give the
// reduction as A = S_N^-1 E_N^-1 ... S_2^-1 E_2^-1 L, S_p the sign-keeping
// exchange of rows r and p and E_p the subtraction of above(i, p) / L(p, p)
// times row p from each row i < p whose above(i, p) exceeded the tolerance.
//
// and whether the step eliminated every element above its pivot, none of them
// at or below the tolerance (so none was replaced by zero, and the pivot was
// not small): the solutions and weights through the reduction then need no
// test of any of them.
//
//   eliminatedAll(p) = |above(i, p)| > TOL for every i < p, and |L(p, p)| > TOL
struct Eliminations {
  double above[MAX_ORDER * MAX_ORDER];  // above(i, p) at (p - 1) x MAX_ORDER + (i - 1)
  int pivotRow[MAX_ORDER];              // pivotRow(p) at p - 1
  bool eliminatedAll[MAX_ORDER];        // eliminatedAll(p) at p - 1
};

// triangularize as above, and E receives the elements above each pivot and the
// pivot rows of the column steps. Every bit of M, DET and unstableFlag is what
// the call without E gives.
//
//   E  [out] Eliminations. above(i, p) for i < p, pivotRow(p) and
//      eliminatedAll(p) of every column step p (N, ..., 2, or 1 when N = 1);
//      nothing else is written.
void triangularize(SquareMatrix& M, const int& N, const int& LD, const double& TOL, double& DET,
                   bool& unstableFlag, Eliminations& E);

}  // namespace korap
