// SPDX-License-Identifier: MIT
// The scales of the matrix as entered: the columns' largest magnitudes, and
// the column and row scales with the 1-norm of the equilibrated matrix.
#include "numeric/scaling.h"

#include <gtest/gtest.h>

#include <vector>

#include "first_pass_fixture.h"

namespace korap {
namespace {

TEST(ColumnMaxima, LargestMagnitudeOfEachColumnOfTheBlock) {
  SquareMatrix M = matrixOf({{3, 0, -7}, {-4, 0.25, 1}, {1, -0.125, 0}});
  at(M, 4, 1) = 100;  // outside the leading 3 x 3 block
  double largest[MAX_ORDER];
  columnMaxima(M, 3, largest);
  EXPECT_EQ(largest[0], 4.0);
  EXPECT_EQ(largest[1], 0.25);
  EXPECT_EQ(largest[2], 7.0);
  M = matrixOf({{0, 1}, {-0.0, 2}});
  columnMaxima(M, 2, largest);
  EXPECT_EQ(largest[0], 0.0);  // a zero column
  EXPECT_EQ(largest[1], 2.0);
}

TEST(Equilibrate, ColumnsRowsAndNorm) {
  Scales s;
  SquareMatrix M = matrixOf({{4, 0}, {0, 0x1p-10}});
  equilibrate(M, 2, s);
  EXPECT_EQ(s.column[0], 2);
  EXPECT_EQ(s.column[1], -10);
  EXPECT_EQ(s.row[0], 0);
  EXPECT_EQ(s.row[1], 0);
  EXPECT_EQ(s.norm, 1.0);
  M = matrixOf({{3, -0.25}, {-5, 0.125}});  // columns scaled by 2^-2 and 2^-2: rows (0.75, -1), (-1.25, 0.5)
  equilibrate(M, 2, s);
  EXPECT_EQ(s.column[0], 2);
  EXPECT_EQ(s.column[1], -2);
  EXPECT_EQ(s.row[0], 0);
  EXPECT_EQ(s.row[1], 0);
  EXPECT_EQ(s.norm, 2.0);  // 0.75 + 1.25
}

}  // namespace
}  // namespace korap
