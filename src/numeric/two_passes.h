// SPDX-License-Identifier: MIT
// The two reductions of a run and the tolerance rule between them.
#pragma once

#include "numeric/square_matrix.h"
#include "numeric/typed_matrix.h"

namespace korap {

// twoPasses copies the matrix as entered, reduces it twice, keeps both
// reductions and says whether the second pass's determinant is right for the
// matrix as typed:
//
//   B = A (leading N x N block);  S = columnScales(B);
//   EPS = machineEpsilon;  TOL = EPS;
//   triangularize(A, N, 99, TOL, DET, unstableFlag, E);   D1 = DET
//   firstPassError(A, E, N, EPS, B, S, KAPPA, ERROR, CONDITION);
//   toleranceRule(D1, N, EPS, TOL);  unstableFlag = false;
//   triangularize(B, N, 99, TOL, DET, unstableFlag);
//   warningRule(T, N, D1, DET, ERROR, unstableFlag, unstableFlag);
//
//   A             [in,out] SquareMatrix. On entry the matrix as entered; on exit
//                 the first pass's reduction. Only the leading N x N block is used.
//   B             [out] SquareMatrix. Its block receives an exact copy of A's
//                 (signs of zeros included) and ends as the second pass's
//                 reduction; elements outside the block are not written.
//   T             [in] TypedMatrix, the matrix as typed (A's block is its doubles).
//   N             [in] int, 1 <= N <= MAX_ORDER. The order.
//   EPS           [out] double. The precision unit, 2^-64.
//   TOL           [out] double. The second pass's tolerance.
//   DET           [out] double. The second pass's determinant.
//   unstableFlag  [out] bool. The warning: set exactly when DET is not the
//                 determinant of T to 1e-3 of it (warningRule); the passes' own
//                 flags are not reported.
void twoPasses(SquareMatrix& A, SquareMatrix& B, const TypedMatrix& T, const int& N, double& EPS, double& TOL,
               double& DET, bool& unstableFlag);

}  // namespace korap
