// SPDX-License-Identifier: MIT
// The reduction to lower-triangular form and the determinant: the worked
// examples, the tie and tolerance edges, the flag, the block bounds for every
// order, the rounding of stores through the extended format, and overflow.
#include "numeric/triangularize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fp_parts.h"
#include "reference_determinant.h"

namespace korap {
namespace {

using test::bitsOf;
using test::changedOutsideBlock;
using test::fillOutsideBlock;

constexpr double EPS = 0x1p-64;
constexpr double TOL_N1 = 10000 * EPS;   // second-pass tolerance of a small determinant, N = 1
constexpr double TOL_N2 = 160000 * EPS;  // the same for N = 2
constexpr double TOL_N3 = 810000 * EPS;  // and for N = 3
constexpr double T = 0x1p-50;

struct Case {
  const char* edge;
  int n;
  double tol;
  double in[3][3];   // rows
  double out[3][3];  // result rows; -0.0 where a negative zero must stay
  double det;
  bool flag;  // set by this matrix
};

const Case CASES[] = {
    // The worked examples.
    {"no exchange", 2, EPS, {{1, 2}, {3, 4}}, {{-0.5, 0}, {3, 4}}, -2, false},
    {"exchanges in two columns", 3, EPS, {{1, 2, 4}, {3, 1, 2}, {2, 4, 1}},
     {{-2.5, 0, 0}, {-1.75, -3.5, 0}, {1, 2, 4}}, 35, false},
    {"tie: diagonal and smallest row win", 3, EPS, {{1, 0, 4}, {0, 1, -4}, {1, 1, 1}},
     {{0.25, 0, 0}, {1, 1, 0}, {1, 0, 4}}, 1, false},
    {"singular: zero on the diagonal", 2, EPS, {{1, 2}, {2, 4}}, {{0, 0}, {2, 4}}, 0, false},
    {"zero column cleared, no flag", 3, EPS, {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}},
     {{-0.5, 0, 0}, {3, 4, 0}, {5, 6, 0}}, 0, false},
    {"small pivot cleared and flagged", 2, TOL_N2, {{1, 0}, {0, T}}, {{1, 0}, {0, 0}}, 0, true},
    {"the same pivot accepted", 2, EPS, {{1, 0}, {0, T}}, {{1, 0}, {0, T}}, T, false},
    {"exchange leaves -0.0", 2, EPS, {{0, 1}, {0, 0}}, {{-0.0, 0}, {0, 1}}, 0, false},
    {"order 1", 1, EPS, {{3}}, {{3}}, 3, false},
    {"order 1, small value cleared", 1, TOL_N1, {{1e-18}}, {{0}}, 0, true},
    // Order 1.
    {"order 1, zero", 1, TOL_N1, {{0}}, {{0}}, 0, false},
    {"order 1, -0.0 becomes +0.0", 1, TOL_N1, {{-0.0}}, {{0}}, 0, false},
    {"order 1, negative", 1, EPS, {{-7}}, {{-7}}, -7, false},
    // The tolerance edges.
    {"tiny M(1,1) is kept and gives 0 without the flag", 2, TOL_N2, {{1, 1}, {1, 1 + 0x1p-52}},
     {{0x1p-52, 0}, {1, 1 + 0x1p-52}}, 0, false},
    {"pivot equal to TOL is small", 2, T, {{1, 0}, {0, T}}, {{1, 0}, {0, 0}}, 0, true},
    {"element above the pivot equal to TOL: zero, no elimination", 2, T, {{1, T}, {1, 1}},
     {{1, 0}, {1, 1}}, 1, false},
    {"element above the pivot just over TOL: eliminated", 2, T / 2, {{1, T}, {1, 1}},
     {{1 - T, 0}, {1, 1}}, 1 - T, false},
    {"diagonal element equal to TOL gives +0, later ones unread", 2, T, {{T, 0}, {0, -1}}, {{T, 0}, {0, -1}}, 0,
     false},
    {"diagonal wins a tie against a negative", 2, EPS, {{1, -4}, {0, 4}}, {{1, 0}, {0, 4}}, 4, false},
    {"-0.0 column is zero: cleared to +0.0, no flag", 2, EPS, {{1, -0.0}, {2, -0.0}}, {{1, 0}, {2, 0}}, 0,
     false},
    {"small-pivot column keeps its values below the diagonal", 3, TOL_N3, {{1, 0, 0}, {0, T, 0}, {0, 5, 1}},
     {{1, 0, 0}, {0, 0, 0}, {0, 5, 1}}, 0, true},
    // Stores rounded through the extended format.
    {"elimination rounded once: 1 - 1/3", 2, EPS, {{1, 1}, {1, 3}}, {{0x1.5555555555555p-1, 0}, {1, 3}}, 2,
     false},
    {"determinant product rounded through 64 bits", 2, EPS, {{4097, 0}, {0, 0x1.00000000007ffp+52}},
     {{4097, 0}, {0, 0x1.00000000007ffp+52}}, 0x1.0010000000800p+64, false},
    {"determinant underflows silently to 0", 2, 0.0, {{0x1p-600, 0}, {0, 0x1p-600}},
     {{0x1p-600, 0}, {0, 0x1p-600}}, 0, false},
};

// Runs a case in a matrix whose elements outside the block are NaN sentinels:
// a read of one would poison the result, a write would change its payload.
TEST(Triangularize, WorkedExamplesAndEdges) {
  for (const Case& c : CASES) {
    for (bool flagIn : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.edge << (flagIn ? ", flag set on entry" : ""));
      SquareMatrix M;
      fillOutsideBlock(M, c.n, MAX_ORDER);
      for (int i = 1; i <= c.n; ++i)
        for (int j = 1; j <= c.n; ++j) at(M, i, j) = c.in[i - 1][j - 1];
      double DET = 12345.0;
      bool flag = flagIn;
      triangularize(M, c.n, MAX_ORDER, c.tol, DET, flag);
      for (int i = 1; i <= c.n; ++i)
        for (int j = 1; j <= c.n; ++j) {
          const double expected = c.out[i - 1][j - 1];
          EXPECT_EQ(at(M, i, j), expected) << "element (" << i << "," << j << ")";
          EXPECT_EQ(std::signbit(at(M, i, j)), std::signbit(expected)) << "sign of (" << i << "," << j << ")";
        }
      EXPECT_EQ(DET, c.det);
      EXPECT_EQ(std::signbit(DET), std::signbit(c.det));
      EXPECT_EQ(flag, flagIn || c.flag);  // set where found, never cleared
      EXPECT_EQ(changedOutsideBlock(M, c.n, MAX_ORDER), "");
    }
  }
}

// With the record of the eliminations, every bit of the result is what the
// plain call gives, for every case of the table and a random order-99 matrix.
TEST(Triangularize, RecordingChangesNothing) {
  static Eliminations E;
  auto same = [](SquareMatrix M, int n, double tol) {
    SquareMatrix R = M;
    double det = 1, detR = 2;
    bool flag = false, flagR = false;
    triangularize(M, n, MAX_ORDER, tol, det, flag);
    triangularize(R, n, MAX_ORDER, tol, detR, flagR, E);
    EXPECT_EQ(bitsOf(detR), bitsOf(det));
    EXPECT_EQ(flagR, flag);
    for (int k = 0; k < MAX_ORDER * MAX_ORDER; ++k) ASSERT_EQ(bitsOf(R.cell[k]), bitsOf(M.cell[k])) << "cell " << k;
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.edge);
    SquareMatrix M;
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j) at(M, i, j) = c.in[i - 1][j - 1];
    same(M, c.n, c.tol);
  }
  std::mt19937_64 gen(20261225);
  SquareMatrix M;
  for (int i = 1; i <= 99; ++i)
    for (int j = 1; j <= 99; ++j) at(M, i, j) = static_cast<double>(gen() >> 11) * 0x1p-52 - 1.0;
  same(M, 99, EPS);
}

// The record of the worked example with exchanges in two columns: column 3
// takes its pivot from row 1, which leaves (-2, -4, -1) above the pivot row
// and (3, 1, 2) in row 2; column 2 takes it from row 1 again, after which row
// 1 is (-2.5, -0.0).
TEST(Triangularize, RecordsTheElementsAboveEachPivot) {
  static Eliminations E;
  SquareMatrix M;
  const double rows[3][3] = {{1, 2, 4}, {3, 1, 2}, {2, 4, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) at(M, i, j) = rows[i - 1][j - 1];
  double DET = 0;
  bool flag = false;
  triangularize(M, 3, MAX_ORDER, EPS, DET, flag, E);
  EXPECT_EQ(DET, 35);
  EXPECT_EQ(E.pivotRow[2], 1);
  EXPECT_EQ(E.pivotRow[1], 1);
  EXPECT_EQ(E.above[2 * MAX_ORDER + 0], -1);  // above(1, 3)
  EXPECT_EQ(E.above[2 * MAX_ORDER + 1], 2);   // above(2, 3)
  EXPECT_EQ(bitsOf(E.above[1 * MAX_ORDER + 0]), bitsOf(-0.0));  // above(1, 2)

  // Order 1: one column step, its own pivot row.
  at(M, 1, 1) = 5;
  triangularize(M, 1, MAX_ORDER, EPS, DET, flag, E);
  EXPECT_EQ(E.pivotRow[0], 1);
}

// eliminatedAll says of each column step whether every element above its
// pivot exceeded the tolerance and was eliminated: an element at it, or a
// zero, is dropped instead, and a small pivot eliminates nothing.
TEST(Triangularize, RecordsWhetherAStepEliminatedEverything) {
  static Eliminations E;
  struct RecordCase {
    const char* name;
    double rows[3][3];
    bool eliminatedAll[2];  // of steps 3 and 2
  };
  const RecordCase cases[] = {
      {"every element above both pivots", {{2, 1, 1}, {1, 3, 2}, {1, 0, 4}}, {true, true}},
      // Column 2 of row 1 becomes -0.0 in step 3 (the worked example above).
      {"a zero left above the pivot of column 2", {{1, 2, 4}, {3, 1, 2}, {2, 4, 1}}, {true, false}},
      {"an element at the tolerance in column 3", {{1, 2, EPS}, {3, 1, 2}, {2, 4, 5}}, {false, true}},
      {"a zero above the pivot of column 2", {{1, 0, 1}, {3, 1, 2}, {2, 0, 5}}, {true, false}},
      // Column 3's pivot is 0: nothing of it is eliminated.
      {"a small pivot", {{1, 2, 0}, {3, 1, 0}, {2, 4, 0}}, {false, true}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    SquareMatrix M;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) at(M, i, j) = c.rows[i - 1][j - 1];
    double DET = 0;
    bool flag = false;
    triangularize(M, 3, MAX_ORDER, EPS, DET, flag, E);
    EXPECT_EQ(E.eliminatedAll[2], c.eliminatedAll[0]);
    EXPECT_EQ(E.eliminatedAll[1], c.eliminatedAll[1]);
  }
}

// The double product of the pinned determinant rounds differently, so the table
// case above tells an extended product from a plain one.
TEST(Triangularize, PinnedCasesDifferFromDoubleArithmetic) {
  const double b = 0x1.00000000007ffp+52;
  EXPECT_EQ(b * 4097.0, 0x1.00100000007ffp+64);
  EXPECT_EQ(1.0 - (1.0 * 1.0) / 3.0, 0x1.5555555555556p-1);
}

// Elements are addressed with the leading dimension given, and only the block
// within it is touched.
TEST(Triangularize, LeadingDimensionBelowStorage) {
  constexpr int LD = 5;
  SquareMatrix M;
  fillOutsideBlock(M, 3, LD);
  const double rows[3][3] = {{1, 2, 4}, {3, 1, 2}, {2, 4, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) M.cell[(j - 1) * LD + (i - 1)] = rows[i - 1][j - 1];
  double DET = 0;
  bool flag = false;
  triangularize(M, 3, LD, EPS, DET, flag);
  EXPECT_EQ(DET, 35);
  const double expected[3][3] = {{-2.5, 0, 0}, {-1.75, -3.5, 0}, {1, 2, 4}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(M.cell[(j - 1) * LD + (i - 1)], expected[i - 1][j - 1]);
  EXPECT_EQ(changedOutsideBlock(M, 3, LD), "");
}

TEST(Triangularize, EveryOrderKeepsOutsideTheBlock) {
  for (int n = 1; n <= MAX_ORDER; ++n) {
    SquareMatrix M;
    fillOutsideBlock(M, n, MAX_ORDER);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) at(M, i, j) = (i == j) ? 2.0 : (i < j ? 1.0 : 0.5);
    double DET = 0;
    bool flag = false;
    triangularize(M, n, MAX_ORDER, EPS, DET, flag);
    ASSERT_TRUE(std::isfinite(DET)) << "order " << n;
    ASSERT_FALSE(flag) << "order " << n;
    ASSERT_EQ(changedOutsideBlock(M, n, MAX_ORDER), "") << "order " << n;
  }
}

// Order 99: the block is the whole storage; guards on both sides of it must
// keep their sentinels. The reversal permutation with powers of two needs an
// exchange in every column from 99 down to 51, all exact.
struct Guarded {
  double before[16];
  SquareMatrix M;
  double after[16];
};

int power(int i) { return i % 5 - 2; }

TEST(Triangularize, Order99ReversalExactly) {
  Guarded g;
  for (int k = 0; k < 16; ++k) g.before[k] = g.after[k] = test::sentinel(k, 2);
  int sum = 0;
  for (int i = 1; i <= 99; ++i) {
    at(g.M, i, 100 - i) = std::ldexp(1.0, power(i));
    sum += power(i);
  }
  double DET = 0;
  bool flag = false;
  triangularize(g.M, 99, 99, EPS, DET, flag);

  // The reversal of 99 rows is an odd permutation: the determinant is negative.
  EXPECT_EQ(DET, -std::ldexp(1.0, sum));
  EXPECT_FALSE(flag);
  for (int i = 1; i <= 99; ++i)
    for (int j = 1; j <= 99; ++j) {
      // Rows 1..49 received a negated row (diagonal and -0.0 before it); the
      // others hold their original element, now on the diagonal.
      double expected = 0.0;
      if (i == j) expected = (i < 50 ? -1.0 : 1.0) * std::ldexp(1.0, power(100 - i));
      else if (j < i && i < 50) expected = -0.0;
      ASSERT_EQ(bitsOf(at(g.M, i, j)), bitsOf(expected)) << "(" << i << "," << j << ")";
    }
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(bitsOf(g.before[k]), bitsOf(test::sentinel(k, 2)));
    EXPECT_EQ(bitsOf(g.after[k]), bitsOf(test::sentinel(k, 2)));
  }
}

TEST(Triangularize, Order99RandomAgreesWithReference) {
  std::mt19937_64 gen(20240601);
  SquareMatrix M;
  std::vector<double> rows(99 * 99);
  for (int i = 1; i <= 99; ++i)
    for (int j = 1; j <= 99; ++j) {
      const double u = static_cast<double>(gen() >> 11) * 0x1p-52 - 1.0;  // in [-1, 1)
      at(M, i, j) = u;
      rows[(i - 1) * 99 + (j - 1)] = u;
    }
  double DET = 0;
  bool flag = false;
  triangularize(M, 99, 99, EPS, DET, flag);
  const double reference = test::referenceDeterminant(rows, 99);
  EXPECT_NEAR(DET / reference, 1.0, 1e-9) << DET << " vs " << reference;
  EXPECT_FALSE(flag);
  for (int i = 1; i <= 99; ++i)
    for (int j = i + 1; j <= 99; ++j) ASSERT_EQ(bitsOf(at(M, i, j)), 0u) << "(" << i << "," << j << ")";
}

TEST(TriangularizeDeath, OverflowInTheElimination) {
  SquareMatrix M;
  at(M, 1, 1) = -1e308;
  at(M, 2, 1) = 1e308;
  at(M, 1, 2) = 1;
  at(M, 2, 2) = 1;  // M(1,1) - (1e308 x 1) / 1 = -2e308
  double DET = 0;
  bool flag = false;
  EXPECT_EXIT(triangularize(M, 2, MAX_ORDER, EPS, DET, flag), ::testing::ExitedWithCode(132),
              ::testing::Eq(test::OVERFLOW_REPORT));
}

TEST(TriangularizeDeath, OverflowInTheDeterminant) {
  SquareMatrix M;
  at(M, 1, 1) = 1e200;
  at(M, 2, 2) = 1e200;
  double DET = 0;
  bool flag = false;
  EXPECT_EXIT(triangularize(M, 2, MAX_ORDER, EPS, DET, flag), ::testing::ExitedWithCode(132),
              ::testing::Eq(test::OVERFLOW_REPORT));
}

}  // namespace
}  // namespace korap
