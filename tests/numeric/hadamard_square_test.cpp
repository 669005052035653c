// SPDX-License-Identifier: MIT
// The squared Hadamard bound carried beyond every floating-point range: exact
// products of column norms, only the leading block read, and order 99.
#include "numeric/hadamard_square.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

}  // namespace
}  // namespace korap
