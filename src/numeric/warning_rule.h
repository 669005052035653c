// SPDX-License-Identifier: MIT
// When "VALORE NON STABILE !" comes: exactly when the determinant shown is not
// the determinant of the matrix as typed to 1e-3 of it. The one place that
// decides it, and the one place of its limits:
//
//   first pass's bound   second pass's     passes' determinants    warning
//   ERROR                determinant D2    D1, D2
//   <= ERROR_LIMIT       != 0, no small    within PASSES_GAP       none: the bound vouches,
//                        pivot             of |D1|                 nothing more is computed
//   anything else                                                  when D2 is not right for the
//                                                                  matrix as typed, decided
//                                                                  exactly (exact_determinant.h);
//                                                                  undecided is warned
//
// ERROR is firstPassError's (first_pass_error.h), the agreement passesAgree's
// (passes_agree.h).
#pragma once

#include "numeric/typed_matrix.h"

namespace korap {

constexpr double ERROR_LIMIT = 1e-3;   // the bound vouches for a result it puts within this part of it
constexpr double PASSES_GAP = 0x1p-20;  // the passes agree within this part of |D1|

// warningRule sets unstableFlag, D1 and D2 the determinants of the first and
// the second pass, ERROR the first pass's error bound (firstPassError) and
// smallPivot the second pass's own flag, to
//
//   false               where the bound vouches for D2: ERROR <= 1e-3, D2 != 0,
//                       |D2 - D1| <= 2^-20 |D1| and smallPivot false; nothing
//                       more is computed
//   verdict != RIGHT    everywhere else, verdict that of judgeDeterminant on the
//                       matrix as typed: a right D2 is never warned, whichever
//                       test failed on the way, a wrong one always is, and one
//                       the exact decision gives up on (UNDECIDED) is warned
//
// D2 is right when it is within 1e-3 of the exact determinant d of T
// (relative to d), or when both are 0.
//
//   ERROR = 1e-16, D1 = D2 = -2, no small pivot    -> left false, T not read
//   T = rows (0.1, 0.2, 0.3), (0.4, 0.5, 0.6), (0.5, 0.7, 0.9), D2 = 0
//                                                  -> false (singular as typed)
//   T = diag(1, 1e-15), D2 = 0, smallPivot        -> true  (d = 1e-15)
//
//   T             [in] TypedMatrix, the matrix as typed; its leading N x N block.
//   N             [in] int, 1 <= N <= MAX_ORDER.
//   D1, D2        [in] double, finite.
//   ERROR         [in] double >= 0, or +infinity.
//   smallPivot    [in] bool, the second pass's flag.
//   unstableFlag  [out] bool, the warning.
void warningRule(const TypedMatrix& T, const int& N, const double& D1, const double& D2, const double& ERROR,
                 const bool& smallPivot, bool& unstableFlag);

}  // namespace korap
