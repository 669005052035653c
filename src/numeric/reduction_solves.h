// SPDX-License-Identifier: MIT
// Solutions with the matrix a reduction reduced, A x = b and A^T x = b, by
// the reduction's own steps undone (triangularize.h): the row operations of
// each column step (product first, division second, as the elimination forms
// them), the sign-keeping exchanges, and substitution with the lower
// triangle. Every value is stored to a double through a guard: a magnitude
// beyond 2^1000 means a condition far beyond anything a double can resolve,
// and the caller says so instead of overflowing.
#pragma once

#include <cstdint>

#include "base/library_gaps.h"
#include "numeric/extended.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"

namespace korap {

constexpr double SOLVE_GUARD = 0x1p1000;  // no stored magnitude goes beyond

// A reduction as triangularize left it: the reduced matrix, the record of its
// eliminations, the order and the pass's tolerance, the one the record was
// made with (its eliminatedAll says what that tolerance let through).
struct Reduction {
  const SquareMatrix& L;
  const Eliminations& E;
  const int& N;
  const double& TOL;
};

inline double l(const Reduction& R, int i, int j) { return at(R.L, i, j); }
// U(i,p) times L(p,p): the element above pivot p that its column step eliminated.
inline double above(const Reduction& R, int i, int p) { return R.E.above[(p - 1) * MAX_ORDER + (i - 1)]; }
// |a| > TOL for a finite a and a finite TOL >= 0, from their bits: with the
// sign shifted out, the order of the bits is the order of the magnitudes. The
// solutions test every element of the record so, since a test in the
// floating-point unit would move each element through memory to reach the
// extended arithmetic.
inline bool exceedsTolerance(double a, double TOL) {
  return bitCast<std::uint64_t>(a) << 1 > bitCast<std::uint64_t>(TOL) << 1;
}
// The last column step: the reduction works from column N down to column 2.
inline int lastPivot(const Reduction& R) { return R.N == 1 ? 1 : 2; }

// a rounded to a double, or beyond set and 0 returned when its magnitude
// exceeds SOLVE_GUARD; beyond is never cleared here. Inline, as every element
// a solution updates goes through it.
inline double guarded(Extended a, bool& beyond) {
  double to;
  storeWithin(a, SOLVE_GUARD, to, beyond);
  return to;
}
// to = guarded(a, beyond), stored in place: an element updated where it
// stands goes straight from the arithmetic into its place.
inline void guardedStore(Extended a, double& to, bool& beyond) { storeWithin(a, SOLVE_GUARD, to, beyond); }

// b = A^-1 b: the column steps from N down, then forward substitution with L.
//
//   R       [in] Reduction whose diagonal elements all exceed its TOL.
//   b       [in,out] double[MAX_ORDER]; its first N elements.
//   beyond  [in,out] bool. Set, and b meaningless, when a value would exceed
//           SOLVE_GUARD; never cleared.
void reductionSolve(const Reduction& R, double (&b)[MAX_ORDER], bool& beyond);

// b = A^-T b: back substitution with the transpose of L, then the transposed
// column steps from 2 up. Operands as for reductionSolve.
void reductionSolveTransposed(const Reduction& R, double (&b)[MAX_ORDER], bool& beyond);

// b = A^-T b and c = A^-T c in one walk through the reduction, each to the bit
// what reductionSolveTransposed gives it, each with its own guard: two
// right-hand sides known together share the reading of L and of the record.
void reductionSolveTransposed(const Reduction& R, double (&b)[MAX_ORDER], bool& beyondB, double (&c)[MAX_ORDER],
                              bool& beyondC);

}  // namespace korap
