// Whole runs where the two reduction passes matter: a second tolerance that
// clears a pivot the first pass kept (the report and the screen then show
// different matrices, and the warning appears), and the bounded tolerance rule,
// under which large determinants are neither judged unstable nor overflow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "expected_output.h"

namespace korap::test {
namespace {

struct TwoByTwo {
  const char* name;
  const char* input;          // order, the four values column by column, the pause answer
  Lines echoRows, triangleRows;
  std::string det, tol;       // result box fields
  bool warning;
  std::vector<Lines> daeRows, triRows;
  std::string detField, tolField;
  size_t triSize;
};

class Passes : public ::testing::TestWithParam<TwoByTwo> {};

TEST_P(Passes, WholeRunByteForByte) {
  const TwoByTwo& c = GetParam();
  TempDir dir;
  ChildResult r = runKorap(c.input, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  Lines shown = titleLines();
  add(shown, orderLines());
  add(shown, entryLines(2));
  add(shown, echoInputLines(2, c.echoRows));
  add(shown, echoTriangleLines(2, c.triangleRows));
  add(shown, resultBoxLines(c.det, c.tol, c.warning));
  EXPECT_EQ(r.out, screenBytes(shown));
  EXPECT_EQ(readFile(dir.file("matrice.dae")), inputReport(2, c.daeRows));
  std::string tri = readFile(dir.file("matrice.tri"));
  EXPECT_EQ(tri, triangularReport(2, c.triRows, c.detField, c.tolField, c.warning));
  EXPECT_EQ(tri.size(), c.triSize);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Passes,
    ::testing::Values(
        // rows (1, 0), (0, 2^-50), 2^-50 typed exactly: the first pass keeps the pivot 2^-50 (D1 = 2^-50),
        // the second, with TOL = 160000 x 2^-64, clears it: DET = 0 and the warning.
        // The report shows the first pass's triangle, the screen the second's.
        TwoByTwo{"PassesDiffer",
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
        TwoByTwo{"LargeDeterminantStaysStable",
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
        TwoByTwo{"HugeDeterminantDoesNotOverflow",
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
                 598}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korap::test
