// SPDX-License-Identifier: MIT
// The run's numerical sequence: copy, precision unit, first pass, tolerance
// rule, second pass, and the warning, from the first pass's own error bound
// or from the matrix as typed. The first determinant lives only until the
// warning has used it, the first pass's flag only until the second pass starts.
// What the first pass's elimination leaves out of its matrix is kept in a
// static record of its own for the bound, so the reduction of A stays exactly
// what it is without it.
#include "numeric/two_passes.h"

#include <cassert>

#include "numeric/first_pass_error.h"
#include "numeric/machine_epsilon.h"
#include "numeric/scaling.h"
#include "numeric/tolerance_rule.h"
#include "numeric/triangularize.h"
#include "numeric/warning_rule.h"

namespace korap {

namespace {

Eliminations firstPass;  // the elements above the first pass's pivots, and its pivot rows
int columnScale[MAX_ORDER];  // the powers of two that measure the columns of the matrix as entered

}  // namespace

void twoPasses(SquareMatrix& A, SquareMatrix& B, const TypedMatrix& T, const int& N, double& EPS, double& TOL,
               double& DET, bool& unstableFlag) {
  assert(1 <= N && N <= MAX_ORDER);
  for (int I = 1; I <= N; ++I)
    for (int J = 1; J <= N; ++J) at(B, I, J) = at(A, I, J);
  columnScales(B, N, columnScale);
  machineEpsilon(EPS);
  TOL = EPS;
  triangularize(A, N, MAX_ORDER, TOL, DET, unstableFlag, firstPass);
  const double D1 = DET;
  double KAPPA = 0.0, ERROR = 0.0, CONDITION = 0.0;  // the first pass's error bound, and the matrix's condition
  firstPassError(A, firstPass, N, EPS, B, columnScale, KAPPA, ERROR, CONDITION);
  toleranceRule(D1, N, EPS, TOL);
  unstableFlag = false;
  triangularize(B, N, MAX_ORDER, TOL, DET, unstableFlag);
  const bool smallPivot = unstableFlag;
  warningRule(T, N, D1, DET, ERROR, smallPivot, unstableFlag);
}

}  // namespace korap
