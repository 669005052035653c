// SPDX-License-Identifier: MIT
// The two passes of a run: the copy, the first pass kept in A, the tolerance
// rule, the first pass's flag discarded, the second pass's results in B, DET
// and TOL, and the warning.
#include "numeric/two_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fp_parts.h"
#include "numeric/triangularize.h"
#include "reference_determinant.h"
#include "typed_doubles.h"

namespace korap {
namespace {

using test::bitsOf;
using test::changedOutsideBlock;
using test::fillOutsideBlock;

constexpr double EPS = 0x1p-64;

struct RunCase {
  const char* edge;
  int n;
  double in[3][3];
  double tol;
  double det;
  bool flag;
  double a[3][3];  // the first pass's reduction
  double b[3][3];  // the second pass's
};

const RunCase RUNS[] = {
    {"(1,2),(3,4)", 2, {{1, 2}, {3, 4}}, 0x1p-61, -2, false, {{-0.5, 0}, {3, 4}}, {{-0.5, 0}, {3, 4}}},
    {"determinant 35", 3, {{1, 2, 4}, {3, 1, 2}, {2, 4, 1}}, 1.9922214919421144e-16, 35, false,
     {{-2.5, 0, 0}, {-1.75, -3.5, 0}, {1, 2, 4}}, {{-2.5, 0, 0}, {-1.75, -3.5, 0}, {1, 2, 4}}},
    {"determinant 1: second branch", 3, {{1, 0, 4}, {0, 1, -4}, {1, 1, 1}}, 4.391018798566293e-14, 1, false,
     {{0.25, 0, 0}, {1, 1, 0}, {1, 0, 4}}, {{0.25, 0, 0}, {1, 1, 0}, {1, 0, 4}}},
    {"passes differ: pivot 2^-50 small only in the second", 2, {{1, 0}, {0, 0x1p-50}}, 8.673617379884035e-15,
     0, true, {{1, 0}, {0, 0x1p-50}}, {{1, 0}, {0, 0}}},
    // No pivot is small, but 0 is shown for the determinant 2^-52 + 2^-104: warned.
    {"first diagonal element small, never a pivot", 2, {{1, 1}, {1, 1 + 0x1p-52}}, 8.673617379884035e-15, 0,
     true, {{0x1p-52, 0}, {1, 1 + 0x1p-52}}, {{0x1p-52, 0}, {1, 1 + 0x1p-52}}},
    {"(1e-18): the only pivot small", 1, {{1e-18}}, 5.421010862427522e-16, 0, true, {{1e-18}}, {{0}}},
    {"(0)", 1, {{0}}, 5.421010862427522e-16, 0, false, {{0}}, {{0}}},
    {"the copy keeps -0.0", 2, {{1, 0}, {-0.0, 1}}, 160000 * EPS, 1, false, {{1, 0}, {-0.0, 1}},
     {{1, 0}, {-0.0, 1}}},
    // A large determinant: the bounded tolerance judges no pivot small.
    {"diag(3e6, 3e6)", 2, {{3e6, 0}, {0, 3e6}}, 160000 * EPS, 9e12, false, {{3e6, 0}, {0, 3e6}},
     {{3e6, 0}, {0, 3e6}}},
    // Beyond the range where the squared tolerance would overflow.
    {"(1e150, 2e150), (3e150, 4e150)", 2, {{1e150, 2e150}, {3e150, 4e150}}, 160000 * EPS,
     -0x1.7e43c8800759dp+997, false, {{-0x1.38d352e5096b0p+497, 0}, {3e150, 4e150}},
     {{-0x1.38d352e5096b0p+497, 0}, {3e150, 4e150}}},
};

void expectBlock(const SquareMatrix& M, int n, const double (&rows)[3][3], const char* which) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      EXPECT_EQ(at(M, i, j), rows[i - 1][j - 1]) << which << " (" << i << "," << j << ")";
      EXPECT_EQ(std::signbit(at(M, i, j)), std::signbit(rows[i - 1][j - 1]))
          << "sign of " << which << " (" << i << "," << j << ")";
    }
}

TEST(TwoPasses, WorkedRuns) {
  for (const RunCase& r : RUNS) {
    for (bool flagIn : {false, true}) {
      SCOPED_TRACE(::testing::Message() << r.edge << (flagIn ? ", flag set before" : ""));
      SquareMatrix A, B;
      fillOutsideBlock(A, r.n, MAX_ORDER);
      fillOutsideBlock(B, r.n, MAX_ORDER, 1);
      for (int i = 1; i <= r.n; ++i)
        for (int j = 1; j <= r.n; ++j) {
          at(A, i, j) = r.in[i - 1][j - 1];
          at(B, i, j) = 777.0;  // whatever B held is replaced by the copy
        }
      double EPSout = 0, TOL = 0, DET = 0;
      bool flag = flagIn;
      static TypedMatrix typed;
      test::typedMatrixOf(A, r.n, typed);
      twoPasses(A, B, typed, r.n, EPSout, TOL, DET, flag);
      EXPECT_EQ(bitsOf(EPSout), bitsOf(EPS));
      EXPECT_EQ(TOL, r.tol);
      EXPECT_EQ(bitsOf(DET), bitsOf(r.det));
      EXPECT_EQ(flag, r.flag);  // the warning: is DET wrong for the matrix?
      expectBlock(A, r.n, r.a, "A");
      expectBlock(B, r.n, r.b, "B");
      EXPECT_EQ(changedOutsideBlock(A, r.n, MAX_ORDER), "");
      EXPECT_EQ(changedOutsideBlock(B, r.n, MAX_ORDER, 1), "");
    }
  }
}

// The first pass eliminates 2^-60 above the pivot of column 3 and leaves the
// tiny pivot -2^-70 in column 2, which it flags; the second pass's tolerance
// just replaces 2^-60 by zero, so column 2 stays exactly zero and is not
// flagged. Neither flag is reported: the warning comes because 0 is shown for
// the determinant -2^-70.
TEST(TwoPasses, FirstPassFlagIsDiscarded) {
  SquareMatrix A, B;
  at(A, 1, 1) = 1.0;
  at(A, 2, 3) = 0x1p-60;
  at(A, 3, 2) = 0x1p-10;
  at(A, 3, 3) = 1.0;

  SquareMatrix firstPassAlone = A;
  double DET = 0;
  bool flag = false;
  triangularize(firstPassAlone, 3, MAX_ORDER, EPS, DET, flag);
  ASSERT_TRUE(flag);  // the premise: the first pass flags

  double EPSout = 0, TOL = 0;
  flag = false;
  static TypedMatrix typed;
  test::typedMatrixOf(A, 3, typed);
  twoPasses(A, B, typed, 3, EPSout, TOL, DET, flag);
  EXPECT_EQ(TOL, 810000 * EPS);
  EXPECT_TRUE(flag);
  EXPECT_EQ(DET, 0);
  for (int k = 0; k < MAX_ORDER * MAX_ORDER; ++k)
    ASSERT_EQ(bitsOf(A.cell[k]), bitsOf(firstPassAlone.cell[k])) << "A is the first pass's, at " << k;
  EXPECT_EQ(at(B, 2, 2), 0.0);
  EXPECT_EQ(at(B, 3, 2), 0x1p-10);
}

// Order 40 with elements in [-1, 1): the determinant is large, and so would be a
// squared tolerance; bounded, it leaves every pivot usable.
TEST(TwoPasses, RandomOrder40KeepsItsDeterminant) {
  std::mt19937_64 gen(40);
  SquareMatrix A, B;
  std::vector<double> rows(40 * 40);
  for (int i = 1; i <= 40; ++i)
    for (int j = 1; j <= 40; ++j) {
      const double u = static_cast<double>(gen() >> 11) * 0x1p-52 - 1.0;
      at(A, i, j) = u;
      rows[(i - 1) * 40 + (j - 1)] = u;
    }
  double EPSout = 0, TOL = 0, DET = 0;
  bool flag = false;
  static TypedMatrix typed;
  test::typedMatrixOf(A, 40, typed);
  twoPasses(A, B, typed, 40, EPSout, TOL, DET, flag);
  const double reference = test::referenceDeterminant(rows, 40);
  ASSERT_GT(std::fabs(reference), 1e3);  // the squared branch would have been taken
  EXPECT_EQ(TOL, 10000.0 * 40 * 40 * 40 * 40 * EPS);
  EXPECT_FALSE(flag);
  EXPECT_NEAR(DET / reference, 1.0, 1e-10);
  for (int k = 0; k < MAX_ORDER * MAX_ORDER; ++k) ASSERT_EQ(bitsOf(A.cell[k]), bitsOf(B.cell[k])) << k;
}

}  // namespace
}  // namespace korap
