// SPDX-License-Identifier: MIT
// Whole runs where the warning is the truth about the value shown: warned
// exactly when it is not the determinant of the matrix as typed to 1e-3 of it
// (or is 0 for a determinant that is not, or not 0 for one that is). Zeros for
// invertible matrices, tiny and huge ones, that used to pass unwarned; zeros for
// matrices singular as typed, right although their doubles are not singular;
// an exactly singular integer matrix whose 0 used to be warned; a matrix with
// rows of very different sizes whose bound now vouches; the runs whose pivot
// product used to fail on the way. DET and TOL are the values the program
// always showed for them: only the warning lines follow the exact decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_output.h"
#include "result_check.h"

namespace korap::test {
namespace {

struct WarningRun {
  const char* name;
  std::string input;  // order, the values column by column, the pause answer
  std::string det, tol;
  bool warning;
  std::string detField, tolField;
};

void PrintTo(const WarningRun& c, std::ostream* os) { *os << c.name; }

class ExactWarning : public ::testing::TestWithParam<WarningRun> {};

// The order, then the rows' elements column by column, then the pause's answer.
std::string typed(const std::vector<std::vector<std::string>>& rows) {
  std::string in = std::to_string(rows.size()) + "\n";
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t i = 0; i < rows.size(); ++i) in += rows[i][j] + "\n";
  return in + "\n";
}

// The diagonal matrix of these elements.
std::string diagonal(const std::vector<std::string>& elements) {
  std::vector<std::vector<std::string>> rows(elements.size(), std::vector<std::string>(elements.size(), "0"));
  for (size_t i = 0; i < elements.size(); ++i) rows[i][i] = elements[i];
  return typed(rows);
}

TEST_P(ExactWarning, OnScreenAndInTheReport) {
  const WarningRun& c = GetParam();
  TempDir dir;
  ChildResult r = runKorap(c.input, dir.path());
  expectResult(r, dir, c.det, c.tol, c.warning, c.detField, c.tolField);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ExactWarning,
    ::testing::Values(
        // Upper triangular, diagonal 1e-140, -4.148e120, 1e-95, 1e115: determinant -4.148,
        // shown 0 (the pivots 1e-140 and 1e-95 are taken as zero). Warned.
        WarningRun{"UpperTriangularTinyAndHugeDiagonal",
                   typed({{"1e-140", "3", "-2", "5"},
                          {"0", "-4.148e120", "7", "1"},
                          {"0", "0", "1e-95", "-4"},
                          {"0", "0", "0", "1e115"}}),
                   "  0.000000000000000E+000", "  1.387778780781446E-013", true, "   .000000000000000000D+00",
                   "   .138777878078144600D-12"},
        // Rows of an orthogonal matrix, (2, -2, 1) / 3 and so on, the columns scaled by
        // 1e100, 1e-100 and 1: determinant about -1, shown 0. Warned.
        WarningRun{"OrthogonalColumnsScaled",
                   typed({{"0.6666666666666666e100", "-0.6666666666666666e-100", "0.3333333333333333e0"},
                          {"0.3333333333333333e100", "0.6666666666666666e-100", "0.6666666666666666e0"},
                          {"0.6666666666666666e100", "0.3333333333333333e-100", "-0.6666666666666666e0"}}),
                   "  0.000000000000000E+000", "  4.391018798566293E-014", true, "   .000000000000000000D+00",
                   "   .439101879856629300D-13"},
        // The companion matrix of x^3 + 2x^2 + 3x + 1e-80: determinant -1e-80, shown 0. Warned.
        WarningRun{"CompanionConstantTerm1e_80", typed({{"0", "0", "-1e-80"}, {"1", "0", "-3"}, {"0", "1", "-2"}}),
                   "  0.000000000000000E+000", "  4.391018798566293E-014", true, "   .000000000000000000D+00",
                   "   .439101879856629300D-13"},
        // Rows (2, 1, 0) x 1e40, (1, 3, 1) x 1e-40, (0, 1, 4): determinant 18, shown 0. Warned.
        WarningRun{"RowsScaledBy1e40",
                   typed({{"2e40", "1e40", "0e40"}, {"1e-40", "3e-40", "1e-40"}, {"0e0", "1e0", "4e0"}}),
                   "  0.000000000000000E+000", "  4.391018798566293E-014", true, "   .000000000000000000D+00",
                   "   .439101879856629300D-13"},
        // diag(1e-150, 1e-157): determinant 1e-307, shown 0. Warned.
        WarningRun{"Determinant1e_307", typed({{"1e-150", "0"}, {"0", "1e-157"}}), "  0.000000000000000E+000",
                   "  8.673617379884035E-015", true, "   .000000000000000000D+00", "   .867361737988403500D-14"},
        // A row the sum of the others, in decimals: singular as typed, though its
        // doubles are not; 0 is right. Unwarned.
        WarningRun{"SingularAsTyped", typed({{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.6"}, {"0.5", "0.7", "0.9"}}),
                   "  0.000000000000000E+000", "  4.391018798566293E-014", false, "   .000000000000000000D+00",
                   "   .439101879856629300D-13"},
        // The Jordan block of 1e-100, order 3: determinant 1e-300, shown 0. Warned.
        WarningRun{"JordanLambda1e_100", typed({{"1e-100", "1", "0"}, {"0", "1e-100", "1"}, {"0", "0", "1e-100"}}),
                   "  0.000000000000000E+000", "  4.391018798566293E-014", true, "   .000000000000000000D+00",
                   "   .439101879856629300D-13"},
        // Integers -99 ... 99 of order 10, one column the sum of two others: 0 is right,
        // though the second pass took a rounding residue for a pivot. Unwarned.
        WarningRun{"ExactlySingularIntegersOrder10",
                   typed({{"-61", "2", "67", "-87", "-81", "38", "-75", "-6", "50", "88"},
                          {"30", "-45", "-90", "-77", "12", "8", "-82", "-38", "-76", "-68"},
                          {"9", "-84", "45", "-68", "-42", "62", "61", "50", "-84", "-22"},
                          {"50", "2", "-87", "-43", "-88", "43", "-65", "-25", "8", "51"},
                          {"39", "-69", "47", "-21", "44", "75", "-53", "-73", "49", "124"},
                          {"64", "-51", "-4", "-75", "41", "83", "-83", "45", "-84", "-1"},
                          {"-47", "28", "75", "37", "10", "99", "-19", "20", "50", "149"},
                          {"-7", "-23", "-36", "-53", "79", "-37", "-79", "48", "-23", "-60"},
                          {"27", "-12", "87", "15", "-26", "56", "-81", "-69", "32", "88"},
                          {"-57", "94", "-12", "-61", "26", "8", "-89", "72", "-80", "-72"}}),
                   "  0.000000000000000E+000", "  5.421010862427522E-012", false, "   .000000000000000000D+00",
                   "   .542101086242752200D-11"},
        // The same of order 9, shown as rounding noise 81.79 for the determinant 0. Warned.
        WarningRun{"ExactlySingularShownAsNoise",
                   typed({{"-5", "-3", "-67", "-50", "-152", "-88", "-78", "-64", "-36"},
                          {"30", "-46", "3", "65", "35", "18", "25", "17", "0"},
                          {"27", "47", "-50", "4", "120", "25", "-40", "95", "-94"},
                          {"80", "-31", "34", "5", "-72", "-2", "86", "-70", "70"},
                          {"-33", "-75", "-83", "-1", "67", "-3", "-72", "70", "-85"},
                          {"-13", "-39", "77", "-77", "21", "67", "33", "-46", "49"},
                          {"-63", "56", "-83", "39", "-24", "26", "80", "-50", "-62"},
                          {"49", "17", "87", "50", "-34", "-26", "43", "-8", "10"},
                          {"-65", "-59", "96", "54", "18", "37", "77", "-19", "80"}}),
                   "      81.788306781167490", "  3.520712425535497E-015", true, "   .817883067811674900D+02",
                   "   .352071242553549700D-14"},
        // Rows of sizes from 1e-12 to 1e11, determinant -0.0760796232417331: right, and
        // the bound element by element vouches for it. Unwarned.
        WarningRun{"RowsOfVeryDifferentSizes",
                   typed({{"5661853.896546276", "-3.5070457741664684e-07", "-676846041262.9879"},
                          {"-2.8600832461730048e-12", "-0.008039298773052591", "0.00021321322408737463"},
                          {"4.002582174773636e-10", "-0.0017446077621852693", "1.778610395389814e-08"}}),
                   " -7.607962324173330E-002", "  4.391018798566293E-014", false, "  -.760796232417333000D-01",
                   "   .439101879856629300D-13"},
        // diag(1e300, 1e300, 1e-300, 1e-300), whose product once overflowed on the way:
        // determinant 1, shown 0 (both passes take 1e-300 for zero). Warned.
        WarningRun{"TinyPivotsAfterHugeOnes",
                   typed({{"1e300", "0", "0", "0"},
                          {"0", "1e300", "0", "0"},
                          {"0", "0", "1e-300", "0"},
                          {"0", "0", "0", "1e-300"}}),
                   "  0.000000000000000E+000", "  1.387778780781446E-013", true, "   .000000000000000000D+00",
                   "   .138777878078144600D-12"},
        // Order 15, diagonal 10^U(-300, 300), whose product once overflowed on the
        // way: determinant 2.3e9, shown 0 (the tiny elements are taken as zero). Warned.
        WarningRun{"DiagonalOrder15OfHugeAndTiny",
                   diagonal({"2.3e187", "1e44", "1e152", "1e-225", "1e-22", "1e185", "1e-155", "1e-182", "1e204",
                             "1e99", "1e85", "1e-285", "1e-34", "1e-206", "1e162"}),
                   "  0.000000000000000E+000", "  2.744386749103933E-011", true, "   .000000000000000000D+00",
                   "   .274438674910393300D-10"},
        // Rows (-1, 0), (-1e308, 1e-308), which once ended with M6101: determinant
        // -1e-308, shown 0. Warned.
        WarningRun{"SubnormalDeterminant", typed({{"-1", "0"}, {"-1e308", "1e-308"}}), "  0.000000000000000E+000",
                   "  8.673617379884035E-015", true, "   .000000000000000000D+00", "   .867361737988403500D-14"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korap::test
