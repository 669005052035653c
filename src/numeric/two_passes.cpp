// The run's numerical sequence: copy, precision unit, first pass, tolerance
// rule, second pass. The first determinant lives only until the rule has used
// it, the first pass's flag only until the second pass starts.
#include "numeric/two_passes.h"

#include <cassert>

#include "numeric/machine_epsilon.h"
#include "numeric/tolerance_rule.h"
#include "numeric/triangularize.h"

namespace korap {

void twoPasses(SquareMatrix& A, SquareMatrix& B, const int& N, double& EPS, double& TOL, double& DET,
               bool& unstableFlag) {
  assert(1 <= N && N <= MAX_ORDER);
  for (int I = 1; I <= N; ++I)
    for (int J = 1; J <= N; ++J) at(B, I, J) = at(A, I, J);
  machineEpsilon(EPS);
  TOL = EPS;
  triangularize(A, N, MAX_ORDER, TOL, DET, unstableFlag);  // DET = D1
  toleranceRule(DET, N, EPS, TOL);
  unstableFlag = false;
  triangularize(B, N, MAX_ORDER, TOL, DET, unstableFlag);
}

}  // namespace korap
