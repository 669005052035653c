// SPDX-License-Identifier: MIT
// The run's numerical sequence: copy, precision unit, first pass, tolerance
// rule, second pass, and the test of the two passes' agreement. The first
// determinant lives only until the rules have used it, the first pass's flag
// only until the second pass starts.
#include "numeric/two_passes.h"

#include <cassert>

#include "numeric/machine_epsilon.h"
#include "numeric/stability_rule.h"
#include "numeric/tolerance_rule.h"
#include "numeric/triangularize.h"

namespace korap {

void twoPasses(SquareMatrix& A, SquareMatrix& B, const int& N, double& EPS, double& TOL, double& DET,
               bool& unstableFlag) {
  assert(1 <= N && N <= MAX_ORDER);
  for (int I = 1; I <= N; ++I)
    for (int J = 1; J <= N; ++J) at(B, I, J) = at(A, I, J);
  double H2 = 0.0;  // the squared Hadamard bound of the matrix as entered, H2 x 2^H2EXP
  int H2EXP = 0;
  hadamardSquare(B, N, H2, H2EXP);
  machineEpsilon(EPS);
  TOL = EPS;
  triangularize(A, N, MAX_ORDER, TOL, DET, unstableFlag);
  const double D1 = DET;
  toleranceRule(D1, N, EPS, TOL);
  unstableFlag = false;
  triangularize(B, N, MAX_ORDER, TOL, DET, unstableFlag);
  stabilityRule(D1, DET, H2, H2EXP, unstableFlag);
}

}  // namespace korap
