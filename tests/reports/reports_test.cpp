// SPDX-License-Identifier: MIT
// The two report writers, run in-process in a fresh directory: the element field
// of every kind of value, the triangle that ignores whatever lies above the
// diagonal, the full-width separators, and the warning block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "child_process.h"
#include "numeric/square_matrix.h"
#include "reports/input_report.h"
#include "reports/separator.h"
#include "reports/triangular_report.h"

namespace korap {
namespace {

using test::readFile;
using test::TempDir;

const std::string SEP = std::string(28, '\xC4') + "\xC5";
const std::string HEAD = " vux\r\n\r\n\r\n FILE PRODOTTO DAL PROGRAMMA KORAP\r\n\r\n\r\n\r\n\r\n\r\n";

// Runs the writers with the current directory set to a fresh temporary one.
class InDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    fillSeparatorCells(separatorCell_);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }
  std::string file(const char* name) { return readFile(dir_.file(name)); }

  TempDir dir_;
  char previous_[4096] = {};
  SeparatorCell separatorCell_[MAX_ORDER];
  SquareMatrix A_;
};

TEST_F(InDirectory, SeparatorCellsAreLinesAndACross) {
  for (const SeparatorCell& cell : separatorCell_) EXPECT_EQ(std::string(cell, SEPARATOR_CELL_WIDTH), SEP);
}

// One element per case, N = 1: the row record is the element field alone.
TEST_F(InDirectory, ElementFieldOfEveryKindOfValue) {
  struct Case {
    double value;
    const char* field;  // 1X, D26.18, " │"
  } cases[] = {
      {1.0, "    .100000000000000000D+01 \xB3"},
      {-2.5, "   -.250000000000000000D+01 \xB3"},
      {0.0, "    .000000000000000000D+00 \xB3"},
      {-0.0, "    .000000000000000000D+00 \xB3"},
      {1.0 / 3.0, "    .333333333333333300D+00 \xB3"},
      {1e100, "    .100000000000000000+101 \xB3"},
      {1e-100, "    .100000000000000000D-99 \xB3"},
      {-1.7976931348623157e308, "   -.179769313486231600+309 \xB3"},
      {4.9406564584124654e-324, "    .494065645841246500-323 \xB3"},
  };
  for (const auto& c : cases) {
    at(A_, 1, 1) = c.value;
    writeInputReport(A_, 1, separatorCell_);
    std::string expected = HEAD + " MATRICE DA ELABORARE          1       X        1\r\n\r\n\r\n\r\n\r\n" + SEP +
                           "\r\n" + c.field + "\r\n" + SEP + "\r\n";
    EXPECT_EQ(file("matrice.dae"), expected) << c.field;
  }
}

// Row by row although the matrix is stored column by column; the title's I9
// fields hold the order.
TEST_F(InDirectory, InputReportWalksRowsThenColumns) {
  const int N = 3;
  for (int I = 1; I <= N; ++I)
    for (int J = 1; J <= N; ++J) at(A_, I, J) = 10 * I + J;
  at(A_, 4, 1) = 99.0;  // outside the block: never written
  writeInputReport(A_, N, separatorCell_);
  std::string expected = HEAD + " MATRICE DA ELABORARE          3       X        3\r\n\r\n\r\n\r\n\r\n";
  const std::string sep3 = SEP + SEP + SEP + "\r\n";
  expected += sep3;
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J <= N; ++J) expected += "    ." + std::to_string(10 * I + J) + "0000000000000000D+02 \xB3";
    expected += "\r\n" + sep3;
  }
  EXPECT_EQ(file("matrice.dae"), expected);
  EXPECT_EQ(expected.size(), 21u * 2 + 4 + 34 + 49 + 7u * 87);  // 21 records
}

// Texts of 23, 24 and 25 characters side by side in one row: each field is
// right-aligned in its own 26 columns and none runs into the next.
TEST_F(InDirectory, RowFieldsOfEveryWidthStandSideBySide) {
  const double row[] = {-1.7976931348623157e308, 0.0, 1e100, -0.5};
  for (int J = 1; J <= 4; ++J) at(A_, 1, J) = row[J - 1];
  writeTriangularReport(A_, 1, separatorCell_, 0.0, 0.0, false);  // row 1 of the triangle: one field
  writeInputReport(A_, 4, separatorCell_);
  std::string dae = file("matrice.dae");
  const std::string fields = "   -.179769313486231600+309 \xB3    .000000000000000000D+00 \xB3"
                             "    .100000000000000000+101 \xB3   -.500000000000000000D+00 \xB3\r\n";
  EXPECT_NE(dae.find(SEP + SEP + SEP + SEP + "\r\n" + fields), std::string::npos);
  EXPECT_NE(file("matrice.tri").find(SEP + "\r\n   -.179769313486231600+309 \xB3\r\n" + SEP), std::string::npos);
}

// Only the triangle is written: whatever A holds above the diagonal stays out.
// A zero with a negative sign prints as zero; the warning adds two empty records
// and its line; separators keep the full width on every row.
TEST_F(InDirectory, TriangularReportWithWarning) {
  at(A_, 1, 1) = 1.0;
  at(A_, 1, 2) = 7.0;  // above the diagonal
  at(A_, 2, 1) = -0.0;
  at(A_, 2, 2) = std::ldexp(1.0, -50);
  writeTriangularReport(A_, 2, separatorCell_, 0.0, 160000 * std::ldexp(1.0, -64), true);
  const std::string sep2 = SEP + SEP + "\r\n";
  std::string expected = HEAD + " MATRICE TRIANGOLARIZZATA          2       X        2\r\n\r\n\r\n\r\n\r\n" + sep2 +
                         "    .100000000000000000D+01 \xB3\r\n" + sep2 +
                         "    .000000000000000000D+00 \xB3    .888178419700125200D-15 \xB3\r\n" + sep2 +
                         "\r\n\r\n\r\n\r\n"
                         "    \xDA" + std::string(41, '\xC4') + "\xBF\r\n"
                         "    \xB3 DETERMINANTE=   .000000000000000000D+00 \xB3\r\n"
                         "    \xC0" + std::string(41, '\xC4') + "\xD9\r\n"
                         " Tolleranza di calcolo  =   .867361737988403500D-14\r\n"
                         "\r\n\r\n"
                         "              VALORE NON STABILE !\r\n";
  EXPECT_EQ(file("matrice.tri"), expected);
  EXPECT_EQ(expected.size(), 638u);
}

TEST_F(InDirectory, TriangularReportWithoutWarningEndsWithTheTolerance) {
  at(A_, 1, 1) = -3.0;
  writeTriangularReport(A_, 1, separatorCell_, -3.0, 10000 * std::ldexp(1.0, -64), false);
  std::string tri = file("matrice.tri");
  const std::string tail = "    \xB3 DETERMINANTE=  -.300000000000000000D+01 \xB3\r\n"
                           "    \xC0" + std::string(41, '\xC4') + "\xD9\r\n"
                           " Tolleranza di calcolo  =   .542101086242752200D-15\r\n";
  ASSERT_GE(tri.size(), tail.size());
  EXPECT_EQ(tri.substr(tri.size() - tail.size()), tail);
  EXPECT_EQ(tri.size(), 25u * 2 + 4 + 34 + 53 + 3 * 29 + 47 * 3 + 51);  // 25 records
}

}  // namespace
}  // namespace korap
