// SPDX-License-Identifier: MIT
// The passes' rule. The square of a large determinant, beyond every
// floating-point range, is carried as a value near 1 and a power of two; the
// powers of two come from the doubles' own exponent fields, the values from
// the extended arithmetic, so the outcome is the same on every machine.
#include "numeric/stability_rule.h"

#include <cassert>
#include <cmath>

#include "numeric/extended.h"
#include "numeric/passes_agree.h"
#include "numeric/powers_of_two.h"

namespace korap {

namespace {

constexpr int NOISE_EXPONENT = -100;  // D1^2 stands clear of the noise above 2^-100 x H^2

}  // namespace

void stabilityRule(const double& D1, const double& D2, const double& H2, const int& H2EXP, bool& unstableFlag) {
  assert(H2 == 0.0 || (1.0 <= H2 && H2 < 2.0));
  if (D1 == 0.0) return;  // nothing stands clear of the noise

  // Do the passes disagree beyond rounding?
  bool agree = false;
  passesAgree(D1, D2, agree);
  if (agree) return;

  // Does D1 stand clear of the noise? With |D1| = m x 2^e, 1 <= m < 2, the test
  // D1^2 > 2^-100 x H2 x 2^H2EXP is m^2 x 2^d > H2 with d = 2e + 100 - H2EXP;
  // m^2 lies in [1, 4) and H2 in [1, 2), so only d = -1 and d = 0 need the values.
  if (H2 == 0.0) {
    unstableFlag = true;
    return;
  }
  const double d1 = std::fabs(D1);
  const int e = binaryExponent(d1);
  const double m = storeDouble(scaled(d1, -e));
  const int d = 2 * e - NOISE_EXPONENT - H2EXP;
  if (d >= 1 || (d >= -1 && isGreater(multiply(multiply(m, m), powerOfTwo(d)), fromDouble(H2))))
    unstableFlag = true;
}

}  // namespace korap
