// SPDX-License-Identifier: MIT
// The passes' agreement, the gap formed in the extended format so the
// decision is the same on every machine.
#include "numeric/passes_agree.h"

#include <cmath>

#include "numeric/extended.h"
#include "numeric/warning_rule.h"

namespace korap {

void passesAgree(const double& D1, const double& D2, bool& agree) {
  const double d1 = std::fabs(D1);
  const Extended gap = subtract(D2, fromDouble(D1));
  agree = !isGreater(gap, multiply(d1, PASSES_GAP)) && !isLess(gap, multiply(-d1, PASSES_GAP));
}

}  // namespace korap
