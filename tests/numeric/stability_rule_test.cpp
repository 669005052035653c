// SPDX-License-Identifier: MIT
// The passes' rule: its two limits, the relative gap 2^-20 and the noise level
// 2^-50 x H, each met exactly and passed by one step. Every
// input is a power of two or a short binary fraction, so the limits are exact.
#include "numeric/stability_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/two_passes.h"
#include "typed_doubles.h"

namespace korap {
namespace {

struct RuleCase {
  const char* edge;
  double d1, d2;
  double h2;
  int h2exp;
  bool warned;
};

constexpr double TINY = 0x1p-52;

TEST(StabilityRule, BothLimits) {
  const RuleCase cases[] = {
      // The relative gap, with H = 1 so the noise level is far below.
      {"passes agree", 1, 1, 1, 0, false},
      {"gap exactly 2^-20 above", 1, 1 + 0x1p-20, 1, 0, false},
      {"gap 2^-20 and one step above", 1, 1 + 0x1p-20 + TINY, 1, 0, true},
      {"gap exactly 2^-20 below", 1, 1 - 0x1p-20, 1, 0, false},
      {"gap 2^-20 and one step below", 1, 1 - 0x1p-20 - TINY, 1, 0, true},
      {"negative determinants", -1, -1 - 0x1p-19, 1, 0, true},
      {"second pass judged the determinant zero", -0.75, 0, 1, 0, true},
      {"the sign changed", 0.5, -0.5, 1, 0, true},
      {"first pass zero: nothing to stand clear of noise", 0, 1, 1, 0, false},
      {"first pass -0.0", -0.0, 1, 1, 0, false},
      // The noise level 2^-50 x H, the second pass judging the determinant zero.
      {"|D1| exactly 2^-50 x H, H = 1", 0x1p-50, 0, 1, 0, false},
      {"|D1| one step above", 0x1p-50 + 0x1p-102, 0, 1, 0, true},
      {"|D1| one step below", 0x1p-50 - 0x1p-103, 0, 1, 0, false},
      // H^2 = 1.5 x 2^1 = 3: the level is sqrt(3) x 2^-50, between 1.7 and 1.75 x 2^-50.
      {"H^2 = 3, |D1| = 1.75 x 2^-50", 1.75 * 0x1p-50, 0, 1.5, 1, true},
      {"H^2 = 3, |D1| = 1.7 x 2^-50", 1.7 * 0x1p-50, 0, 1.5, 1, false},
      // H^2 = 1.5 x 2^2 = 6: the level is sqrt(6) x 2^-50, between 2.449 and 2.45 x 2^-50.
      {"H^2 = 6, |D1| = 2.45 x 2^-50", -2.45 * 0x1p-50, 0, 1.5, 2, true},
      {"H^2 = 6, |D1| = 2.449 x 2^-50", -2.449 * 0x1p-50, 0, 1.5, 2, false},
      // Bounds far beyond every floating-point range.
      {"H = 2^100000", 1e300, 0, 1, 200000, false},
      {"H = 2^-100000", 1e-300, 0, 1, -200000, true},
      {"subnormal D1 above the level", 0x1p-1074, 0, 1, -2249, true},
      {"subnormal D1 at the level", 0x1p-1074, 0, 1, -2048, false},
      {"a zero column: H = 0", 0x1p-1074, 0, 0, 0, true},
  };
  for (const RuleCase& c : cases) {
    for (bool flagIn : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.edge << (flagIn ? ", flag set before" : ""));
      bool flag = flagIn;
      stabilityRule(c.d1, c.d2, c.h2, c.h2exp, flag);
      EXPECT_EQ(flag, flagIn || c.warned);  // only ever set
    }
  }
}

// Through the two passes: rows (2^-20, 2^-50), (2^20, 1). The first pass
// eliminates 2^-50 and keeps the exact determinant 2^-20 - 2^-30; the second
// pass's tolerance replaces it by zero and gives 2^-20. The passes disagree,
// but 2^-20 is within 2^-10 (9.8e-4) of the determinant: right, and so not
// warned.
TEST(TwoPassesAgreement, AStrayWithinTheLimitIsRight) {
  SquareMatrix A, B;
  at(A, 1, 1) = 0x1p-20;
  at(A, 1, 2) = 0x1p-50;
  at(A, 2, 1) = 0x1p20;
  at(A, 2, 2) = 1;
  double EPS = 0, TOL = 0, DET = 0;
  bool flag = false;
  static TypedMatrix typed;
  test::typedMatrixOf(A, 2, typed);
  twoPasses(A, B, typed, 2, EPS, TOL, DET, flag);
  EXPECT_EQ(at(A, 1, 1), 0x1p-20 - 0x1p-30);
  EXPECT_EQ(at(B, 1, 1), 0x1p-20);
  EXPECT_EQ(DET, 0x1p-20);
  EXPECT_FALSE(flag);

  // With the element above the pivot at 2^-70, below 2^-64, both passes replace
  // it by zero and agree.
  SquareMatrix C, D;
  at(C, 1, 1) = 0x1p-20;
  at(C, 1, 2) = 0x1p-70;
  at(C, 2, 1) = 0x1p20;
  at(C, 2, 2) = 1;
  flag = false;
  test::typedMatrixOf(C, 2, typed);
  twoPasses(C, D, typed, 2, EPS, TOL, DET, flag);
  EXPECT_EQ(DET, 0x1p-20);
  EXPECT_FALSE(flag);
}

}  // namespace
}  // namespace korap
