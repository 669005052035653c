// SPDX-License-Identifier: MIT
// The solutions through a reduction: A x = b and A^T x = b solved exactly
// where the inverse is small integers; the paired solution with A^T the same
// to the bit as two single ones, with and without dropped elements, with
// trailing zeros and a guard that only one of the pair meets; and the
// tolerance test made on the bits.
#include "numeric/reduction_solves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "first_pass_fixture.h"

namespace korap {
namespace {

constexpr double EPS = 0x1p-64;

using Vector = std::vector<double>;

// Rows and their inverse, both of small integers or halves, so every solution
// is exact.
struct Solved {
  const char* name;
  Rows a, inverse;
};

TEST(ReductionSolves, SolveWithTheMatrixAndItsTranspose) {
  const Solved cases[] = {
      {"upper triangular, eliminated from the last column",
       {{1, -1, -1}, {0, 1, -1}, {0, 0, 1}},
       {{1, 1, 2}, {0, 1, 1}, {0, 0, 1}}},
      {"every step exchanges rows", {{0, 0, 1}, {0, 2, 0}, {4, 0, 0}}, {{0, 0, 0.25}, {0, 0.5, 0}, {1, 0, 0}}},
      {"lower bidiagonal, nothing eliminated", {{1, 0, 0}, {-2, 1, 0}, {0, -2, 1}}, {{1, 0, 0}, {2, 1, 0}, {4, 2, 1}}},
  };
  for (const Solved& c : cases) {
    SCOPED_TRACE(c.name);
    Reduced r;
    reduce(c.a, r);
    const Reduction R{r.L, r.E, r.n, EPS};
    for (int j = 0; j < r.n; ++j) {
      // Column j of the inverse, and row j of it as column j of the inverse's transpose.
      double x[MAX_ORDER] = {}, y[MAX_ORDER] = {};
      x[j] = y[j] = 1.0;
      bool beyond = false;
      reductionSolve(R, x, beyond);
      reductionSolveTransposed(R, y, beyond);
      EXPECT_FALSE(beyond);
      for (int i = 0; i < r.n; ++i) {
        EXPECT_EQ(x[i], c.inverse[i][j]) << "A^-1 (" << i + 1 << "," << j + 1 << ")";
        EXPECT_EQ(y[i], c.inverse[j][i]) << "A^-T (" << i + 1 << "," << j + 1 << ")";
      }
    }
  }
}

// A seeded matrix of order n with elements in [-1, 1).
Rows seeded(int n, std::uint64_t state) {
  Rows a(n, Vector(n));
  for (Vector& row : a)
    for (double& x : row) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      x = static_cast<double>(state >> 11) * 0x1p-52 - 1.0;
    }
  return a;
}

// The two A^-T solutions of one walk are those of two walks, element by
// element (a zero's sign aside, which nothing tells apart), on a dense
// reduction, on one whose last column step dropped elements at or below the
// tolerance, and for a unit vector, whose trailing zeros the single solution
// leaves out of its substitution.
TEST(ReductionSolves, PairedTransposedSolutionsAreTheSingleOnes) {
  Rows dropped = seeded(30, 11);
  for (int i = 0; i < 29; i += 4) dropped[i][29] = i % 8 == 0 ? 1e-21 : 0.0;
  struct PairCase {
    const char* name;
    Rows a;
    bool eliminatedAll;  // what the last column step recorded
  };
  const PairCase cases[] = {{"dense", seeded(30, 5), true}, {"dropped elements", dropped, false}};
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reduced r;
    reduce(c.a, r);
    EXPECT_EQ(r.E.eliminatedAll[r.n - 1], c.eliminatedAll);
    const Reduction R{r.L, r.E, r.n, EPS};
    for (int unit : {0, 1, 12, 29}) {
      SCOPED_TRACE(unit);
      double b[MAX_ORDER] = {}, c1[MAX_ORDER] = {}, b1[MAX_ORDER] = {}, c2[MAX_ORDER] = {};
      for (int i = 0; i < r.n; ++i) b[i] = c.a[i][(i + 3) % r.n];
      c1[unit] = 1.0;
      for (int i = 0; i < r.n; ++i) b1[i] = b[i];
      for (int i = 0; i < r.n; ++i) c2[i] = c1[i];
      bool beyondB = false, beyondC = false, beyond1 = false, beyond2 = false;
      reductionSolveTransposed(R, b, beyondB, c1, beyondC);
      reductionSolveTransposed(R, b1, beyond1);
      reductionSolveTransposed(R, c2, beyond2);
      EXPECT_FALSE(beyondB || beyondC || beyond1 || beyond2);
      for (int i = 0; i < r.n; ++i) {
        EXPECT_EQ(b[i], b1[i]) << "element " << i + 1;
        EXPECT_EQ(c1[i], c2[i]) << "element " << i + 1;
      }
    }
  }
}

// Each of the pair has its own guard: pivots 2^-63 with 2^60 below them make
// the solution of e_12 grow beyond 2^1000, while that of a multiple of e_1 stays
// within it, the last row's elements reaching it only through the first.
TEST(ReductionSolves, EachOfThePairHasItsOwnGuard) {
  Rows a(12, Vector(12, 0.0));
  for (int i = 0; i < 12; ++i) {
    a[i][i] = 0x1p-63;
    if (i > 0) a[i][i - 1] = 0x1p60;
  }
  Reduced r;
  reduce(a, r);
  const Reduction R{r.L, r.E, r.n, EPS};
  double grows[MAX_ORDER] = {}, stays[MAX_ORDER] = {};
  grows[11] = 1.0;
  stays[0] = 0x1p-70;
  bool beyondGrows = false, beyondStays = false;
  reductionSolveTransposed(R, grows, beyondGrows, stays, beyondStays);
  EXPECT_TRUE(beyondGrows);
  EXPECT_FALSE(beyondStays);
  EXPECT_EQ(stays[0], 0x1p-7);
}

TEST(ReductionSolves, ToleranceTestedOnTheBits) {
  const double above = std::nextafter(EPS, 1.0), below = std::nextafter(EPS, 0.0);
  const double inf = std::numeric_limits<double>::infinity();
  struct ToleranceCase {
    double a, TOL;
    bool exceeds;
  };
  const ToleranceCase cases[] = {
      {EPS, EPS, false},    {-EPS, EPS, false},  {above, EPS, true},   {-above, EPS, true}, {below, EPS, false},
      {0.0, EPS, false},    {-0.0, EPS, false},  {1e300, EPS, true},   {-1e300, EPS, true}, {0.0, 0.0, false},
      {-0.0, 0.0, false},   {0x1p-1074, 0.0, true}, {-0x1p-1074, 0.0, true}, {-1e300, inf, false},
  };
  for (const ToleranceCase& c : cases) {
    EXPECT_EQ(exceedsTolerance(c.a, c.TOL), c.exceeds) << c.a << " against " << c.TOL;
    EXPECT_EQ(exceedsTolerance(c.a, c.TOL), std::fabs(c.a) > c.TOL) << c.a << " against " << c.TOL;
  }
}

}  // namespace
}  // namespace korap
