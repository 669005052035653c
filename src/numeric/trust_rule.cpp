// SPDX-License-Identifier: MIT
// The rule that turns the first pass's bound alone into a warning. The limits
// are doubles compared with doubles, so the decision is the same on every
// machine.
#include "numeric/trust_rule.h"

#include "numeric/passes_agree.h"
#include "numeric/warning_rule.h"

namespace korap {

namespace {

constexpr double SINGULAR_CONDITION = 1e16;  // singular to working precision from here up

}  // namespace

void trustRule(const double& D1, const double& D2, const double& ERROR, const double& CONDITION, bool& unstableFlag) {
  if (ERROR > ERROR_LIMIT) {
    if (!(CONDITION >= SINGULAR_CONDITION && D2 == 0.0)) unstableFlag = true;
    return;
  }
  // The bound vouches for D1 (so D1 is not 0): does the second pass stray from it?
  bool agree = false;
  passesAgree(D1, D2, agree);
  if (!agree) unstableFlag = true;
}

}  // namespace korap
