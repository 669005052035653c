// SPDX-License-Identifier: MIT
// The second pass's tolerance: the exact small-determinant branch, the squared
// branch formed in the extended format, and the bound that keeps a large
// determinant's tolerance at the small-determinant value.
#include "numeric/tolerance_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fp_parts.h"
#include "numeric/extended.h"

namespace korap {
namespace {

constexpr double EPS = 0x1p-64;

double ruleFor(double D1, int N) {
  double TOL = -1.0;
  toleranceRule(D1, N, EPS, TOL);
  return TOL;
}

double boundFor(int N) { return 10000.0 * N * N * N * N * EPS; }  // exact in double

struct SecondBranchCase {
  int n;
  int n4;
  double tol;  // as the table of values shows it
};

TEST(ToleranceRule, SecondBranchIsExactForEveryTabledOrder) {
  const SecondBranchCase cases[] = {
      {1, 1, 5.421010862427522e-16},   {2, 16, 8.673617379884035e-15},   {3, 81, 4.391018798566293e-14},
      {8, 4096, 2.220446049250313e-12}, {9, 6561, 3.5567252268386973e-12}, {99, 96059601, 5.207401404614537e-08},
  };
  // |D1| <= 1, the limits 1 and -1 included, and both zeros.
  const double smallDeterminants[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0x1p-50, -1e-300};
  for (const SecondBranchCase& c : cases) {
    EXPECT_EQ(c.n4, c.n * c.n * c.n * c.n);
    EXPECT_EQ(c.tol, 10000.0 * c.n4 * EPS) << "N = " << c.n;
    for (double D1 : smallDeterminants) EXPECT_EQ(ruleFor(D1, c.n), c.tol) << "N = " << c.n << ", D1 = " << D1;
  }
}

struct WorkedCase {
  const char* edge;
  double D1;
  int n;
  double tol;
};

// Every tolerance the worked runs and the reports rely on. Each squared-branch
// value lies below the bound, so the bound leaves it as the plain rule gives it.
TEST(ToleranceRule, WorkedValuesUnchangedByTheBound) {
  const WorkedCase cases[] = {
      {"(1,2),(3,4): 2^-61", -2.0, 2, 0x1p-61},
      {"3 x 35 x 35 x 2^-64", 35.0, 3, 1.9922214919421144e-16},
      {"1.5 just above 1 takes the squared branch", 1.5, 2, 2.439454888092385e-19},
      {"-1.5 the same", -1.5, 2, 4.5 * EPS},
      {"(3): 9 x 2^-64", 3.0, 1, 9 * EPS},
      {"D1 = 1 takes the second branch", 1.0, 3, 4.391018798566293e-14},
      {"D1 = 2^-50", 0x1p-50, 2, 8.673617379884035e-15},
      {"D1 = (1 + 2^-52) x 2^-52", (1 + 0x1p-52) * 0x1p-52, 2, 8.673617379884035e-15},
      {"(1e-18), N = 1", 1e-18, 1, 5.421010862427522e-16},
      {"(0), N = 1", 0.0, 1, 5.421010862427522e-16},
      {"report with N = 2, small D1: 160000 x 2^-64", 0x1p-50, 2, 160000 * EPS},
      {"report with N = 1, D1 = 1: 10000 x 2^-64", 1.0, 1, 10000 * EPS},
  };
  for (const WorkedCase& c : cases) {
    const double TOL = ruleFor(c.D1, c.n);
    EXPECT_EQ(TOL, c.tol) << c.edge;
    if (std::fabs(c.D1) > 1.0) {
      EXPECT_LT(TOL, boundFor(c.n)) << c.edge;
    }
  }
}

// ((5 x EPS) x D1) x D1, each product rounded to 64 bits, then to a double.
// For these D1 the double differs from the same products in double, from the
// exact value rounded once, and (first D1) from the order D1 x D1 first.
TEST(ToleranceRule, SquaredBranchFormedInExtendedInThisOrder) {
  const double D1 = 0x1.0664423bp+3;  // 8.199738612398505
  EXPECT_EQ(ruleFor(D1, 5), 0x1.502db689b8092p-56);
  EXPECT_EQ(ruleFor(-D1, 5), 0x1.502db689b8092p-56);
  EXPECT_EQ(((5 * EPS) * D1) * D1, 0x1.502db689b8091p-56);
  EXPECT_EQ(storeDouble(multiply(multiply(D1, D1), 5 * EPS)), 0x1.502db689b8091p-56);

  const double D2 = 0x1.065b8f55fae00p+4;  // 16.397353492602633
  EXPECT_EQ(ruleFor(D2, 5), 0x1.50176cac021d0p-54);
  EXPECT_EQ(((5 * EPS) * D2) * D2, 0x1.50176cac021d1p-54);
}

struct BoundCase {
  const char* edge;
  double D1;
  int n;
  double tol;
};

TEST(ToleranceRule, BoundHoldsForLargeDeterminants) {
  const double dblMax = std::numeric_limits<double>::max();
  const BoundCase cases[] = {
      {"diag(3e6, 3e6)", 9e12, 2, 160000 * EPS},
      {"(1e150, 2e150), (3e150, 4e150)", -0x1.7e43c8800759dp+997, 2, 160000 * EPS},
      {"where the squared value would overflow", 4.1e163, 2, 160000 * EPS},
      {"largest double, N = 99", dblMax, 99, 5.207401404614537e-08},
      {"largest negative double, N = 1", -dblMax, 1, 10000 * EPS},
      {"N = 1, D1 = 100: both branches equal", 100.0, 1, 10000 * EPS},
      {"N = 1, D1 = 99.5: squared, below the bound", 99.5, 1, 9900.25 * EPS},
      {"N = 1, D1 = 100.5: bounded", 100.5, 1, 10000 * EPS},
      {"N = 2, D1 = 282: squared, below the bound", 282.0, 2, 159048 * EPS},
      {"N = 2, D1 = 283: bounded", 283.0, 2, 160000 * EPS},
  };
  for (const BoundCase& c : cases) EXPECT_EQ(ruleFor(c.D1, c.n), c.tol) << c.edge;
}

TEST(ToleranceRule, PositiveAndFiniteForEveryOrder) {
  const double determinants[] = {0.0, 1.0, 2.0, 1e10, 1e300, std::numeric_limits<double>::max()};
  for (int n = 1; n <= 99; ++n)
    for (double D1 : determinants) {
      const double TOL = ruleFor(D1, n);
      ASSERT_GT(TOL, EPS) << n << " " << D1;
      ASSERT_LE(TOL, boundFor(n)) << n << " " << D1;
    }
}

}  // namespace
}  // namespace korap
