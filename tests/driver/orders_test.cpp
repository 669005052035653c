// SPDX-License-Identifier: MIT
// Whole runs by order: the smallest and largest accepted orders, the column
// order of the reads, the echo limit (8 shows both displays and pauses once, 9
// shows neither), and the orders the dialogue rejects, which end the run with
// status 0 and leave the report files as they were.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_output.h"

namespace korap::test {
namespace {

// A lower-triangular matrix with `diagonal` on the diagonal and single digits
// below it: the reduction leaves it as it is, so both passes return it unchanged
// and its determinant is the product of the diagonal.
int lowerElement(int I, int J, int diagonal) { return I == J ? diagonal : I > J ? (I + 2 * J) % 10 : 0; }

std::string lowerInput(const std::string& order, int N, int diagonal) {
  std::string in = order + "\n";
  for (int J = 1; J <= N; ++J)
    for (int I = 1; I <= N; ++I) in += std::to_string(lowerElement(I, J, diagonal)) + "\n";
  return in;
}

std::string echoRow(int I, int count, int diagonal) {
  std::string row;
  for (int J = 1; J <= count; ++J) {
    if (J > 1) row += ' ';
    row += e81(lowerElement(I, J, diagonal));
  }
  return row;
}

std::vector<Lines> reportRows(int N, bool triangle, int diagonal) {
  std::vector<Lines> rows;
  for (int I = 1; I <= N; ++I) {
    Lines fields;
    for (int J = 1; J <= (triangle ? I : N); ++J) fields.push_back(d2618(lowerElement(I, J, diagonal)));
    rows.push_back(fields);
  }
  return rows;
}

struct LowerRun {
  const char* name;
  std::string order;     // as typed
  int N;
  int diagonal;
  std::string det;       // list-directed, 24 columns
  std::string tol;
  std::string detField;  // D26.18
  std::string tolField;
  size_t daeSize, triSize;  // 0: not pinned
};

void PrintTo(const LowerRun& c, std::ostream* os) { *os << c.name; }

class LowerTriangular : public ::testing::TestWithParam<LowerRun> {};

TEST_P(LowerTriangular, WholeRunByteForByte) {
  const LowerRun& c = GetParam();
  TempDir dir;
  // the pause answer looks like a command: redirected input is data, never run
  std::string input = lowerInput(c.order, c.N, c.diagonal) + "touch pwned\n";
  ChildResult r = runKorap(input, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");

  Lines shown = titleLines();
  add(shown, orderLines());
  add(shown, entryLines(c.N));
  if (c.N <= 8) {
    Lines rows, triangle;
    for (int I = 1; I <= c.N; ++I) {
      rows.push_back(echoRow(I, c.N, c.diagonal));
      triangle.push_back(echoRow(I, I, c.diagonal));
    }
    add(shown, echoInputLines(c.N, rows));
    add(shown, echoTriangleLines(c.N, triangle));
  }
  add(shown, resultBoxLines(c.det, c.tol, false));
  EXPECT_EQ(r.out, screenBytes(shown));

  std::string dae = readFile(dir.file("matrice.dae"));
  std::string tri = readFile(dir.file("matrice.tri"));
  EXPECT_EQ(dae, inputReport(c.N, reportRows(c.N, false, c.diagonal)));
  EXPECT_EQ(tri, triangularReport(c.N, reportRows(c.N, true, c.diagonal), c.detField, c.tolField, false));
  if (c.daeSize) {
    EXPECT_EQ(dae.size(), c.daeSize);
  }
  if (c.triSize) {
    EXPECT_EQ(tri.size(), c.triSize);
  }
  EXPECT_FALSE(fileExists(dir.file("pwned")));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LowerTriangular,
    ::testing::Values(
        // one value; |D1| = 1 takes the second branch: 10000 x 2^-64
        LowerRun{"One", "1", 1, 1, "       1.000000000000000", "  5.421010862427522E-016",
                 "   .100000000000000000D+01", "   .542101086242752200D-15", 17 * 2 + 4 + 34 + 49 + 29 * 3, 0},
        // the largest echoed order: both displays, one pause; TOL = 8 x 256^2 x 2^-64 = 2^-45
        LowerRun{"Eight", "8", 8, 2, "     256.000000000000000", "  2.842170943040401E-014",
                 "   .256000000000000000D+03", "   .284217094304040100D-13", 0, 0},
        // the smallest order not echoed: no clearing, no display, no pause
        LowerRun{"Nine", "9", 9, 2, "     512.000000000000000", "  1.278976924368180E-013",
                 "   .512000000000000000D+03", "   .127897692436818000D-12", 0, 0},
        // an order typed as base#digits: 16#1F is 31
        LowerRun{"Base16", "16#1F", 31, 1, "       1.000000000000000", "  5.006417372679928E-010",
                 "   .100000000000000000D+01", "   .500641737267992800D-09", 0, 0},
        // the largest order: 99 columns of 99 values, 2871-character records
        LowerRun{"NinetyNine", "99", 99, 1, "       1.000000000000000", "  5.207401404614537E-008",
                 "   .100000000000000000D+01", "   .520740140461453700D-07", 571842, 431375}),
    [](const auto& info) { return std::string(info.param.name); });

// N = 3: the values are read column by column, A(1,1), A(2,1), A(3,1), A(1,2), ...
// so the columns typed as (1, 3, 2), (2, 1, 4), (4, 2, 1) give the rows (1, 2, 4),
// (3, 1, 2), (2, 4, 1): determinant 35, with row exchanges in both pivot steps.
TEST(ThreeByThree, ReadsColumnByColumn) {
  TempDir dir;
  ChildResult r = runKorap("3\n1\n3\n2\n2\n1\n4\n4\n2\n1\n\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  Lines shown = titleLines();
  add(shown, orderLines());
  add(shown, entryLines(3));
  add(shown, echoInputLines(3, {"  .1E+01   .2E+01   .4E+01", "  .3E+01   .1E+01   .2E+01",
                                "  .2E+01   .4E+01   .1E+01"}));
  // the triangle (-2.5), (-1.75, -3.5), (1, 2, 4); E8.1 rounds the 5s up
  add(shown, echoTriangleLines(3, {" -.3E+01", " -.2E+01  -.4E+01", "  .1E+01   .2E+01   .4E+01"}));
  // TOL = 3 x 35 x 35 x 2^-64
  add(shown, resultBoxLines("      35.000000000000000", "  1.992221491942114E-016", false));
  EXPECT_EQ(r.out, screenBytes(shown));
  EXPECT_EQ(readFile(dir.file("matrice.dae")),
            inputReport(3, {{d2618(1), d2618(2), d2618(4)},
                            {d2618(3), d2618(1), d2618(2)},
                            {d2618(2), d2618(4), d2618(1)}}));
  EXPECT_EQ(readFile(dir.file("matrice.tri")),
            triangularReport(3,
                             {{"  -.250000000000000000D+01"},
                              {"  -.175000000000000000D+01", "  -.350000000000000000D+01"},
                              {d2618(1), d2618(2), d2618(4)}},
                             "   .350000000000000000D+02", "   .199222149194211400D-15", false));
}

// ---- rejected orders ---------------------------------------------------------------

struct Rejected {
  const char* name;
  const char* input;
  bool tooLarge;
};

void PrintTo(const Rejected& c, std::ostream* os) { *os << c.name; }

class RejectedOrder : public ::testing::TestWithParam<Rejected> {};

TEST_P(RejectedOrder, MessageBlockEndsTheRunAndNoFileIsTouched) {
  const Rejected& c = GetParam();
  for (bool earlier : {false, true}) {
    TempDir dir;
    if (earlier) {
      writeFile(dir.file("matrice.dae"), "earlier input report\r\n");
      writeFile(dir.file("matrice.tri"), "earlier triangular report\r\n");
    }
    ChildResult r = runKorap(c.input, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    Lines shown = titleLines();
    add(shown, orderLines());
    add(shown, c.tooLarge ? tooLargeLines() : invalidLines());
    EXPECT_EQ(r.out, screenBytes(shown));
    if (earlier) {
      EXPECT_EQ(readFile(dir.file("matrice.dae")), "earlier input report\r\n");
      EXPECT_EQ(readFile(dir.file("matrice.tri")), "earlier triangular report\r\n");
    } else {
      EXPECT_FALSE(fileExists(dir.file("matrice.dae")));
      EXPECT_FALSE(fileExists(dir.file("matrice.tri")));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RejectedOrder,
    ::testing::Values(Rejected{"Zero", "0\n1\n", false}, Rejected{"MinusThree", "-3\n1\n", false},
                      // a null value leaves N at its start value 0
                      Rejected{"LoneComma", ",\n1\n", false}, Rejected{"Slash", "/\n1\n", false},
                      Rejected{"Hundred", "100\n1\n", true},
                      // above the 16-bit range: checked on the full 32-bit value
                      Rejected{"SeventyThousand", "70000\n1\n", true},
                      Rejected{"LargestInteger", "2147483647\n", true},
                      Rejected{"SmallestInteger", "-2147483647\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// 99 itself is accepted although the prompt says "minore di 99": shown by the
// NinetyNine run above; 100 is the first order refused.

}  // namespace
}  // namespace korap::test
