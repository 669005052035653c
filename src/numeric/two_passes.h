// SPDX-License-Identifier: MIT
// The two reductions of a run and the tolerance rule between them.
#pragma once

#include "numeric/square_matrix.h"

namespace korap {

// twoPasses copies the matrix as entered, reduces it twice, keeps both
// reductions and judges whether the second pass's determinant can be trusted:
//
//   B = A (leading N x N block);  H = Hadamard bound of B;  scales = equilibrate(B);
//   EPS = machineEpsilon;  TOL = EPS;
//   triangularize(A, N, 99, TOL, DET, unstableFlag, E);   D1 = DET
//   firstPassError(A, E, N, EPS, scales, KAPPA, ERROR, CONDITION);
//   toleranceRule(D1, N, EPS, TOL);  unstableFlag = false;
//   triangularize(B, N, 99, TOL, DET, unstableFlag);
//   stabilityRule(D1, DET, H, unstableFlag);  trustRule(D1, DET, ERROR, CONDITION, unstableFlag);
//
//   A             [in,out] SquareMatrix. On entry the matrix as entered; on exit
//                 the first pass's reduction. Only the leading N x N block is used.
//   B             [out] SquareMatrix. Its block receives an exact copy of A's
//                 (signs of zeros included) and ends as the second pass's
//                 reduction; elements outside the block are not written.
//   N             [in] int, 1 <= N <= MAX_ORDER. The order.
//   EPS           [out] double. The precision unit, 2^-64.
//   TOL           [out] double. The second pass's tolerance.
//   DET           [out] double. The second pass's determinant.
//   unstableFlag  [out] bool. The second pass's flag, also set when the passes'
//                 determinants disagree (stabilityRule) and when the first pass's
//                 error bound does not vouch for the result (trustRule); the first
//                 pass's own flag is discarded.
void twoPasses(SquareMatrix& A, SquareMatrix& B, const int& N, double& EPS, double& TOL, double& DET,
               bool& unstableFlag);

}  // namespace korap
