// SPDX-License-Identifier: MIT
// The passes' agreement test: the squared Hadamard bound carried beyond every
// floating-point range, and the rule's two limits, the relative gap 2^-20 and
// the noise level 2^-50 x H, each met exactly and passed by one step. Every
// input is a power of two or a short binary fraction, so the limits are exact.
#include "numeric/stability_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/two_passes.h"
#include "typed_doubles.h"

namespace korap {
namespace {

struct HadamardCase {
  const char* edge;
  int n;
  std::vector<double> columns;  // column by column
  double h2;
  int h2exp;
};

TEST(HadamardSquare, ScaledProductOfColumnNorms) {
  const HadamardCase cases[] = {
      {"identity", 2, {1, 0, 0, 1}, 1.0, 0},
      {"25 x 4 = 1.5625 x 2^6", 2, {3, 4, 0, 2}, 1.5625, 6},
      {"signs do not matter", 2, {-3, -4, 0, -2}, 1.5625, 6},
      {"order 1: the element squared", 1, {-3}, 1.125, 3},
      {"the smallest subnormal", 1, {0x1p-1074}, 1.0, -2148},
      {"2^2001 x 2^-2148, both beyond the double range", 2, {0x1p1000, 0x1p1000, 0x1p-1074, 0}, 1.0, -147},
      {"the largest double", 1, {0x1.fffffffffffffp1023}, 0x1.ffffffffffffep0, 2047},
      {"columns of different scales: (2^-600) and (2^600)", 2, {0x1p-600, 0, 0, 0x1p600}, 1.0, 0},
      // 1 + 2^-1200 rounds to 1: an element far below its column's largest counts for nothing.
      {"a negligible element", 2, {1, 0x1p-600, 0, 1}, 1.0, 0},
      {"a zero column", 2, {1, 2, 0, -0.0}, 0.0, 0},
  };
  for (const HadamardCase& c : cases) {
    SCOPED_TRACE(c.edge);
    SquareMatrix M;
    for (int j = 1; j <= c.n; ++j)
      for (int i = 1; i <= c.n; ++i) at(M, i, j) = c.columns[(j - 1) * c.n + (i - 1)];
    double H2 = -1;
    int H2EXP = -1;
    hadamardSquare(M, c.n, H2, H2EXP);
    EXPECT_EQ(H2, c.h2);
    EXPECT_EQ(H2EXP, c.h2exp);
  }
}

// Elements outside the block count for nothing.
TEST(HadamardSquare, OnlyTheBlock) {
  SquareMatrix M;
  for (double& x : M.cell) x = 7.0;
  at(M, 1, 1) = 1.0;
  at(M, 2, 1) = 1.0;
  at(M, 1, 2) = 1.0;
  at(M, 2, 2) = -1.0;
  double H2 = 0;
  int H2EXP = 0;
  hadamardSquare(M, 2, H2, H2EXP);
  EXPECT_EQ(H2, 1.0);  // 2 x 2 = 2^2
  EXPECT_EQ(H2EXP, 2);
}

// Order 99 with every element 1: H^2 = 99^99, about 2^656.3, far beyond a double.
TEST(HadamardSquare, OrderNinetyNine) {
  SquareMatrix M;
  for (int i = 1; i <= MAX_ORDER; ++i)
    for (int j = 1; j <= MAX_ORDER; ++j) at(M, i, j) = 1.0;
  double H2 = 0;
  int H2EXP = 0;
  hadamardSquare(M, MAX_ORDER, H2, H2EXP);
  EXPECT_EQ(H2EXP, 656);
  EXPECT_NEAR(H2, std::exp2(99 * std::log2(99.0) - 656), 1e-12);
}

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
