// SPDX-License-Identifier: MIT
// Whole runs where the two reduction passes matter: a second tolerance that
// clears a pivot the first pass kept (the report and the screen then show
// different matrices, and the warning appears), the bounded tolerance rule,
// under which large determinants are neither judged unstable nor overflow, and
// passes that disagree, where the warning then says whether the second pass's
// determinant is right for the matrix as typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_output.h"
#include "result_check.h"

namespace korap::test {
namespace {

struct PassRun {
  const char* name;
  int N;
  const char* input;          // order, the values column by column, the pause answer
  Lines echoRows, triangleRows;
  std::string det, tol;       // result box fields
  bool warning;
  std::vector<Lines> daeRows, triRows;
  std::string detField, tolField;
  size_t triSize;
};

void PrintTo(const PassRun& c, std::ostream* os) { *os << c.name; }

class Passes : public ::testing::TestWithParam<PassRun> {};

TEST_P(Passes, WholeRunByteForByte) {
  const PassRun& c = GetParam();
  TempDir dir;
  ChildResult r = runKorap(c.input, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  Lines shown = titleLines();
  add(shown, orderLines());
  add(shown, entryLines(c.N));
  add(shown, echoInputLines(c.N, c.echoRows));
  add(shown, echoTriangleLines(c.N, c.triangleRows));
  add(shown, resultBoxLines(c.det, c.tol, c.warning));
  EXPECT_EQ(r.out, screenBytes(shown));
  EXPECT_EQ(readFile(dir.file("matrice.dae")), inputReport(c.N, c.daeRows));
  std::string tri = readFile(dir.file("matrice.tri"));
  EXPECT_EQ(tri, triangularReport(c.N, c.triRows, c.detField, c.tolField, c.warning));
  EXPECT_EQ(tri.size(), c.triSize);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Passes,
    ::testing::Values(
        // rows (1, 0), (0, 2^-50), 2^-50 typed exactly: the first pass keeps the pivot 2^-50 (D1 = 2^-50),
        // the second, with TOL = 160000 x 2^-64, clears it: DET = 0 and the warning.
        // The report shows the first pass's triangle, the screen the second's.
        PassRun{"PassesDiffer", 2,
                 "2\n1\n0\n0\n8.8817841970012523233890533447265625E-16\n\n",
                 {"  .1E+01   .0E+00", "  .0E+00   .9E-15"},
                 {"  .1E+01", "  .0E+00   .0E+00"},
                 "  0.000000000000000E+000",
                 "  8.673617379884035E-015",
                 true,
                 {{d2618(1), d2618(0)}, {d2618(0), "   .888178419700125200D-15"}},
                 {{d2618(1)}, {d2618(0), "   .888178419700125200D-15"}},
                 "   .000000000000000000D+00",
                 "   .867361737988403500D-14",
                 638},
        // diag(3e6, 3e6): D1 = 9e12; N x D1^2 x 2^-64 would be about 8.8e6, above
        // both pivots; bounded by 160000 x 2^-64 the second pass keeps them.
        PassRun{"LargeDeterminantStaysStable", 2,
                 "2\n3e6\n0\n0\n3e6\n\n",
                 {"  .3E+07   .0E+00", "  .0E+00   .3E+07"},
                 {"  .3E+07", "  .0E+00   .3E+07"},
                 "  9.000000000000000E+012",
                 "  8.673617379884035E-015",
                 false,
                 {{"   .300000000000000000D+07", d2618(0)}, {d2618(0), "   .300000000000000000D+07"}},
                 {{"   .300000000000000000D+07"}, {d2618(0), "   .300000000000000000D+07"}},
                 "   .900000000000000000D+13",
                 "   .867361737988403500D-14",
                 598},
        // rows (1e150, 2e150), (3e150, 4e150): D1 near -2e300, whose squared
        // tolerance would overflow a double; the bounded rule gives 160000 x 2^-64.
        // A(1,1) = 1e150 - (3e150 x 2e150) / 4e150 in extended arithmetic is
        // -5.000000000000000813e149, and DET = 4e150 x A(1,1) = -2.0000000000000004e300.
        PassRun{"HugeDeterminantDoesNotOverflow", 2,
                 "2\n1e150\n3e150\n2e150\n4e150\n\n",
                 {"  .1+151   .2+151", "  .3+151   .4+151"},
                 {" -.5+150", "  .3+151   .4+151"},
                 " -2.000000000000000E+300",
                 "  8.673617379884035E-015",
                 false,
                 {{"   .100000000000000000+151", "   .200000000000000000+151"},
                  {"   .300000000000000000+151", "   .400000000000000000+151"}},
                 {{"  -.500000000000000100+150"}, {"   .300000000000000000+151", "   .400000000000000000+151"}},
                 "  -.200000000000000000+301",
                 "   .867361737988403500D-14",
                 598},
        // The first pass's flag is dropped. Column 1 is zero. In column 3 the
        // first pass eliminates the small 2^-50 above the pivot 3, which leaves
        // A(2,2) = m - (2^38 x 2^-50) / 3, the difference between m, the double
        // nearest 2^-12 / 3, and its extended value: about -4.5e-21, a pivot below
        // 2^-64 that is not zero, so the flag is set and D1 = 0. The second pass,
        // with TOL = 810000 x 2^-64, replaces 2^-50 by zero instead, keeps m as
        // the pivot of column 2 and meets the zero A(1,1): DET = 0, its flag clear.
        // The matrix is singular, shown as 0: no warning anywhere.
        PassRun{"FirstPassFlagIsDropped", 3,
                "3\n0\n0\n0\n0\n8.1380208333333329e-05\n274877906944\n0\n"
                "8.8817841970012523233890533447265625E-16\n3\n\n",
                {"  .0E+00   .0E+00   .0E+00", "  .0E+00   .8E-04   .9E-15", "  .0E+00   .3E+12   .3E+01"},
                {"  .0E+00", "  .0E+00   .8E-04", "  .0E+00   .3E+12   .3E+01"},
                "  0.000000000000000E+000",
                "  4.391018798566293E-014",
                false,
                {{d2618(0), d2618(0), d2618(0)},
                 {d2618(0), "   .813802083333333300D-04", "   .888178419700125200D-15"},
                 {d2618(0), "   .274877906944000000D+12", d2618(3)}},
                {{d2618(0)}, {d2618(0), d2618(0)}, {d2618(0), "   .274877906944000000D+12", d2618(3)}},
                "   .000000000000000000D+00",
                "   .439101879856629300D-13",
                29 * 2 + 4 + 34 + 53 + 4 * 87 + (29 + 58 + 87) + 3 * 47 + 51}),  // 29 records
    [](const auto& info) { return std::string(info.param.name); });

// A run of order 2 judged by the passes' agreement test or the first pass's
// error bound: the result box ends the
// screen and the closing block ends matrice.tri, with the warning or without it.
// Everything before them is what every other whole-run test checks.
struct AgreementRun {
  const char* name;
  const char* input;  // order, the values column by column, the pause answer
  std::string det, tol;
  bool warning;
  std::string detField, tolField;
};

void PrintTo(const AgreementRun& c, std::ostream* os) { *os << c.name; }

class Agreement : public ::testing::TestWithParam<AgreementRun> {};

TEST_P(Agreement, WarningOnScreenAndInTheReport) {
  const AgreementRun& c = GetParam();
  TempDir dir;
  ChildResult r = runKorap(c.input, dir.path());
  expectResult(r, dir, c.det, c.tol, c.warning, c.detField, c.tolField);
  EXPECT_EQ(readFile(dir.file("matrice.tri")).size(), c.warning ? 638u : 598u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Agreement,
    ::testing::Values(
        // Rows (2^-20, 2^-50), (2^20, 1). The first pass eliminates 2^-50 above the
        // pivot 1: D1 = 2^-20 - 2^-30, the exact determinant. The second pass's
        // tolerance, 160000 x 2^-64, replaces 2^-50 by zero instead: DET = 2^-20, far
        // beyond 2^-20 of D1, but within 2^-10 (9.8e-4) of the determinant: right,
        // and not warned.
        AgreementRun{"SecondPassDropsAnElement", "2\n9.5367431640625e-07\n1048576\n8.8817841970012523e-16\n1\n\n",
                     "  9.536743164062500E-007", "  8.673617379884035E-015", false,
                     "   .953674316406250000D-06", "   .867361737988403500D-14"},
        // 5e-15 x rows (2, 1), (1, 2): a well-conditioned matrix at a small scale. The
        // element 5e-15 above the pivot 1e-14 lies below the second tolerance, so
        // DET = 1e-28 where the determinant is 7.5e-29.
        AgreementRun{"ScaledWellConditioned", "2\n1e-14\n5e-15\n5e-15\n1e-14\n\n", "  1.000000000000000E-028",
                     "  8.673617379884035E-015", true, "   .100000000000000000D-27", "   .867361737988403500D-14"},
        // Rows (1, 2^-50), (c, 1): D1 = 1 - c x 2^-50, DET = 1. For c = 2^31 the
        // passes differ by 2^-19 of D1, for c = 2^29 by 2^-21: the limit 2^-20 lies
        // between them. Above it the determinant is decided exactly: 1 is within
        // 1.9e-6 of it, right, and not warned.
        AgreementRun{"GapAboveTheLimit", "2\n1\n2147483648\n8.8817841970012523e-16\n1\n\n",
                     "       1.000000000000000", "  8.673617379884035E-015", false, d2618(1),
                     "   .867361737988403500D-14"},
        AgreementRun{"GapBelowTheLimit", "2\n1\n536870912\n8.8817841970012523e-16\n1\n\n",
                     "       1.000000000000000", "  8.673617379884035E-015", false, d2618(1),
                     "   .867361737988403500D-14"},
        // Rows (1, 1), (1, 1 + 2^-k): D1 = 2^-k (1 + 2^-k), H = 2 nearly, and the second
        // pass judges the first diagonal element zero (DET = 0, no small pivot). For
        // k = 48 D1 is 2^-49 x H, twice the noise level 2^-50 x H: warned by the
        // agreement test. For k = 51 it is at a quarter of that level, but the first
        // pass's error bound vouches for D1 (exactly 2^-51 + 2^-102 here) and the
        // 1-norm condition of the matrix, about 9.0e15, lies below 1e16: a 0 for the
        // determinant 2^-51 is wrong and warned (by the first pass's error bound, as
        // in the Trust runs below). For k = 52 (typed 1.0000000000000002) the
        // condition is about 1.8e16, but the determinant as typed, 2e-16, is not 0:
        // its 0 is wrong, and warned.
        AgreementRun{"AboveTheNoiseLevel", "2\n1\n1\n1\n1.0000000000000036\n\n", "  0.000000000000000E+000",
                     "  8.673617379884035E-015", true, d2618(0), "   .867361737988403500D-14"},
        AgreementRun{"AtTheNoiseLevel", "2\n1\n1\n1\n1.0000000000000004\n\n", "  0.000000000000000E+000",
                     "  8.673617379884035E-015", true, d2618(0), "   .867361737988403500D-14"},
        AgreementRun{"SingularToWorkingPrecision", "2\n1\n1\n1\n1.0000000000000002\n\n",
                     "  0.000000000000000E+000", "  8.673617379884035E-015", true, d2618(0),
                     "   .867361737988403500D-14"},
        // An exactly singular matrix: whatever the first pass leaves, no warning.
        AgreementRun{"ExactlySingular", "2\n1\n3\n2\n6\n\n", "  0.000000000000000E+000",
                     "  8.673617379884035E-015", false, d2618(0), "   .867361737988403500D-14"},
        // Passes that agree: no warning.
        AgreementRun{"PassesAgree", "2\n1\n3\n2\n4\n\n", "      -2.000000000000000", "  4.336808689942018E-019",
                     false, d2618(-2), "   .433680868994201800D-18"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole runs on each side of the first pass's error bound: warned where the
// bound says the determinant shown may be off by more than 1e-3 (unless the
// matrix is singular to working precision and shown as 0) or where the second
// pass strays from a first pass the bound vouches for; unwarned where the
// result is accurate, however the matrix is scaled, and for a singular matrix
// shown as 0. DET and TOL are the values the program showed before the bound
// took part: only the warning changes.
struct TrustRun {
  const char* name;
  std::string input;  // order, the values column by column, the pause answer
  std::string det, tol;
  bool warning;
};

void PrintTo(const TrustRun& c, std::ostream* os) { *os << c.name; }

class Trust : public ::testing::TestWithParam<TrustRun> {};

TEST_P(Trust, WarningOnScreenAndInTheReport) {
  const TrustRun& c = GetParam();
  TempDir dir;
  ChildResult r = runKorap(c.input, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string box = screenBytes(resultBoxLines(c.det, c.tol, c.warning));
  EXPECT_TRUE(endsWith(r.out, CRLF + box)) << r.out.substr(r.out.size() - std::min(r.out.size(), box.size()));
  EXPECT_EQ(r.out.find("VALORE NON STABILE !") != std::string::npos, c.warning);
  const std::string tri = readFile(dir.file("matrice.tri"));
  EXPECT_EQ(tri.find("VALORE NON STABILE !") != std::string::npos, c.warning);
  EXPECT_EQ(endsWith(tri, fileBytes({"", "", "              VALORE NON STABILE !"})), c.warning);
}

// The order, then the rows' elements column by column, then the pause's answer.
std::string typed(const std::vector<std::vector<std::string>>& rows) {
  std::string in = std::to_string(rows.size()) + "\n";
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t i = 0; i < rows.size(); ++i) in += rows[i][j] + "\n";
  return in + "\n";
}

std::string hilbert(int n) {
  std::vector<std::vector<std::string>> rows(n, std::vector<std::string>(n));
  char text[32];
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      std::snprintf(text, sizeof text, "%.17g", 1.0 / (i + j - 1));
      rows[i - 1][j - 1] = text;
    }
  return typed(rows);
}

std::string diagonal(int n, const std::string& value) {
  std::vector<std::vector<std::string>> rows(n, std::vector<std::string>(n, "0"));
  for (int i = 0; i < n; ++i) rows[i][i] = value;
  return typed(rows);
}

// The diagonal matrix of the given elements, then count more of value.
std::string diagonalOf(std::vector<std::string> elements, int count, const std::string& value) {
  for (int k = 0; k < count; ++k) elements.push_back(value);
  std::vector<std::vector<std::string>> rows(elements.size(), std::vector<std::string>(elements.size(), "0"));
  for (size_t i = 0; i < elements.size(); ++i) rows[i][i] = elements[i];
  return typed(rows);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Trust,
    ::testing::Values(
        // Warned. Hilbert's matrix of order 14: shown 790 times too large.
        TrustRun{"Hilbert14", hilbert(14), "  2.991403978918810E-103", "  2.082535532910157E-011", true},
        // Rows (2^-19, 2^-60), (2^40, 1), a scaled form of (2, 1), (1, 1): the second
        // pass drops 2^-60 and shows 2^-19, twice the determinant 2^-20, which the
        // first pass has exactly; |D1| = 2^-60 x H, far below the agreement test's
        // noise level.
        TrustRun{"GradedSecondPassStrays",
                 typed({{"1.9073486328125e-06", "8.673617379884035e-19"}, {"1099511627776", "1"}}),
                 "  1.907348632812500E-006", "  8.673617379884035E-015", true},
        // Rows (1, 2, 3), (4, 5, 6), (7, 8, 9 + 1e-13): a singular matrix changed by
        // 1e-13. Shown -2.990941e-13 for -2.984279e-13, off by 2.2e-3.
        TrustRun{"RankDeficientChangedBy1e_13",
                 typed({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9.0000000000001"}}), " -2.990940828340073E-013",
                 "  4.391018798566293E-014", true},
        // The first pass finds a pivot of -4.5e-21, at its own precision singular
        // (the determinant is about -1.4e-20); the second drops 2^-50 and shows
        // 2^-12, 1.8e16 times too large.
        TrustRun{"FirstPassSingularShownNonZero",
                 typed({{"1", "0", "0"},
                        {"0", "8.1380208333333329e-05", "8.8817841970012523233890533447265625E-16"},
                        {"0", "274877906944", "3"}}),
                 "  2.441406250000000E-004", "  4.391018798566293E-014", true},
        // 2e-9 times the identity of order 40: the determinant 2^-1156 lies below
        // every double and is shown as 0 for a matrix of condition 1.
        TrustRun{"DeterminantUnderflows", diagonal(40, "2E-9"), "  0.000000000000000E+000", "  1.387778780781446E-009",
                 true},
        // Unwarned. Hilbert's matrix of order 8, condition about 1e10: within 5e-10.
        TrustRun{"Hilbert8", hilbert(8), "  2.737050120479204E-033", "  2.220446049250313E-012", false},
        // Rows (2e-12, 1e-6, 0), (1e-6, 2, 1e6), (0, 1e6, 2e12): (2, 1, 0), (1, 2, 1),
        // (0, 1, 2) with rows and columns scaled by 1e-6, 1 and 1e6, determinant 4.
        TrustRun{"GradedByPowersOfTen",
                 typed({{"2E-12", "1E-6", "0"}, {"1E-6", "2", "1E6"}, {"0", "1E6", "2E12"}}),
                 "       4.000000000000000", "  2.602085213965211E-018", false},
        // An exactly singular matrix shown as 0.
        TrustRun{"ExactlySingular", typed({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}),
                 "  0.000000000000000E+000", "  4.391018798566293E-014", false},
        // Rows of sizes from 1e-12 to 1e11, the determinant (-0.07607962324173316)
        // a cancellation of two terms near 2.1: right to 2e-15. The estimate row
        // by row lets each row's largest element stand for all of its elements and
        // would not vouch; the sum element by element does.
        TrustRun{"RowsOfVeryDifferentSizes",
                 typed({{"5661853.896546276", "-3.5070457741664684e-07", "-676846041262.9879"},
                        {"-2.8600832461730048e-12", "-0.008039298773052591", "0.00021321322408737463"},
                        {"4.002582174773636e-10", "-0.0017446077621852693", "1.778610395389814e-08"}}),
                 " -7.607962324173330E-002", "  4.391018798566293E-014", false},
        // diag(1e300, 1e300, 1e-6 x 97): the partial product 1e600 lies beyond
        // the doubles, the determinant 1e18 does not (each step rounded to 53 bits).
        TrustRun{"PartialProductBeyondTheRange", diagonalOf(std::vector<std::string>(2, "1e300"), 97, "1e-6"),
                 "  9.999999999999964E+017", "  5.207401404614537E-008", false},
        // diag(1e300, 1e300, 1e-300, 1e-300), determinant 1: both passes take
        // 1e-300 for zero (at or below their tolerance), and 0 is shown, warned.
        TrustRun{"TinyPivotsAfterHugeOnes", diagonalOf({"1e300", "1e300", "1e-300", "1e-300"}, 0, ""),
                 "  0.000000000000000E+000", "  1.387778780781446E-013", true},
        // Rows (-1, 0), (-1e308, 1e-308), the determinant -1e-308 a subnormal:
        // shown as 0 (the pivot 1e-308 is at or below both tolerances), warned.
        TrustRun{"SubnormalDeterminant", "2\n-1\n-1e308\n0\n1e-308\n\n", "  0.000000000000000E+000",
                 "  8.673617379884035E-015", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korap::test
