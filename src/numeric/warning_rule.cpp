// SPDX-License-Identifier: MIT
// The warning: the first pass's bound where it vouches for the value shown,
// which costs nothing more; the exact decision on the matrix as typed
// everywhere else, which alone can tell a right 0 from a wrong one.
#include "numeric/warning_rule.h"

#include <cassert>

#include "numeric/exact_determinant.h"
#include "numeric/passes_agree.h"

namespace korap {

void warningRule(const TypedMatrix& T, const int& N, const double& D1, const double& D2, const double& ERROR,
                 const bool& smallPivot, bool& unstableFlag) {
  assert(1 <= N && N <= MAX_ORDER);
  // Does the bound vouch for the value shown?
  bool agree = false;
  passesAgree(D1, D2, agree);
  if (ERROR <= ERROR_LIMIT && D2 != 0.0 && agree && !smallPivot) {
    unstableFlag = false;
    return;
  }
  ExactVerdict verdict = ExactVerdict::UNDECIDED;
  judgeDeterminant(T, N, D2, verdict);
  unstableFlag = verdict != ExactVerdict::RIGHT;  // undecided is not trusted
}

}  // namespace korap
