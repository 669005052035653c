// SPDX-License-Identifier: MIT
// Whole runs that end in a failure: what was written before stays written, and
// nothing after it is touched. A determinant product beyond the double range
// ends the run after "matrice.dae" and before "matrice.tri"; a bad element ends
// it before any report.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "expected_output.h"

namespace korap::test {
namespace {

const char* OVERFLOW_INPUT = "2\n1e200\n0\n0\n1e200\n\n";  // diag(1e200, 1e200): DET = 1e400

std::string overflowScreen() {
  Lines shown = titleLines();
  add(shown, orderLines());
  add(shown, entryLines(2));
  add(shown, echoInputLines(2, {"  .1+201   .0E+00", "  .0E+00   .1+201"}));
  return screenBytes(shown);  // the line left open by the pause is ended at the end
}

const std::string OVERFLOW_REPORT = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";

TEST(DeterminantOverflow, EndsAfterTheInputReport) {
  TempDir dir;
  ChildResult r = runKorap(OVERFLOW_INPUT, dir.path());
  EXPECT_EQ(r.status, 132);
  EXPECT_EQ(r.err, OVERFLOW_REPORT);
  EXPECT_EQ(r.out, overflowScreen());
  EXPECT_EQ(readFile(dir.file("matrice.dae")),
            inputReport(2, {{"   .100000000000000000+201", d2618(0)}, {d2618(0), "   .100000000000000000+201"}}));
  EXPECT_FALSE(fileExists(dir.file("matrice.tri")));
}

TEST(DeterminantOverflow, LeavesAnEarlierTriangularReportAlone) {
  TempDir dir;
  const std::string earlier = "an earlier run's triangular report\r\n";
  writeFile(dir.file("matrice.dae"), std::string(3000, 'd'));
  writeFile(dir.file("matrice.tri"), earlier);
  ChildResult r = runKorap(OVERFLOW_INPUT, dir.path());
  EXPECT_EQ(r.status, 132);
  EXPECT_EQ(r.err, OVERFLOW_REPORT);
  EXPECT_EQ(readFile(dir.file("matrice.tri")), earlier);
  EXPECT_EQ(readFile(dir.file("matrice.dae")).size(), 415u);  // this run's matrix
}

// The Debian package's test of a failure (debian/tests/run-case overflow 132)
// compares the installed program's run with files kept beside it: they must be
// this run, which writes no triangular report.
TEST(DeterminantOverflow, PackageTestExpectsThisRun) {
  const std::string dir = std::string(KORAP_SOURCE_DIR) + "/debian/tests/overflow/";
  EXPECT_EQ(readFile(dir + "input"), OVERFLOW_INPUT);
  EXPECT_EQ(readFile(dir + "stdout"), overflowScreen());
  EXPECT_EQ(readFile(dir + "stderr"), OVERFLOW_REPORT);
  EXPECT_EQ(readFile(dir + "matrice.dae"),
            inputReport(2, {{"   .100000000000000000+201", d2618(0)}, {d2618(0), "   .100000000000000000+201"}}));
  EXPECT_FALSE(fileExists(dir + "matrice.tri"));
}

// A value that is not a number, or the end of the input, at an element: the
// run ends at the read, before any report is opened.
TEST(BadElement, EndsBeforeAnyReport) {
  struct Case {
    const char* input;
    const char* firstLine;
    size_t entryShown;  // lines of the element dialogue shown before the failing read
  } cases[] = {{"2\n1\nabc\n", "run-time error F6103: READ(CON)", 6},
               {"2\n1\n3\n", "run-time error F6501: READ(CON)", 11}};
  for (const auto& c : cases) {
    TempDir dir;
    ChildResult r = runKorap(c.input, dir.path());
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_EQ(r.err.substr(0, 2), CRLF);
    EXPECT_EQ(r.err.find(c.firstLine), 2u) << r.err;
    Lines shown = titleLines();
    add(shown, orderLines());
    Lines entry = entryLines(2);
    entry.resize(c.entryShown);
    add(shown, entry);
    EXPECT_EQ(r.out, screenBytes(shown)) << c.input;
    EXPECT_FALSE(fileExists(dir.file("matrice.dae")));
    EXPECT_FALSE(fileExists(dir.file("matrice.tri")));
  }
}

}  // namespace
}  // namespace korap::test
