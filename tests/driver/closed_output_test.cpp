// Nobody is reading the screen: standard output closed from the start, or a pipe
// whose reader has gone. The screen is lost, but the run is not: it must not die
// of the broken pipe, its reports must be the clean run's byte for byte, and it
// ends with status 0 and nothing on standard error. With standard output closed
// a report file may get descriptor 1, so a screen byte sent while a report is
// open would land in the report; the comparison with the clean run shows it.
#include <gtest/gtest.h>

#include <string>

#include "fault_support.h"

namespace korap::test {
namespace {

TEST(ClosedOutput, RunsOnAndWritesItsReports) {
  struct Case {
    const char* what;
    bool closed;
    std::string input;
  } cases[] = {
      {"closed, order 2 (echoes and the pause)", true, wholeRun(2)},
      {"closed, order 9 (no echo)", true, wholeRun(9)},
      {"broken pipe, order 2", false, wholeRun(2)},
      {"broken pipe, order 9", false, wholeRun(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reference ref = referenceRun(c.input);
    TempDir dir;
    ChildOptions options;
    options.closeStdout = c.closed;
    options.stdoutBrokenPipe = !c.closed;
    ChildResult r = runKorap(c.input, dir.path(), options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file("matrice.dae")), ref.dae);
    EXPECT_EQ(readFile(dir.file("matrice.tri")), ref.tri);
  }
}

// A failure while nobody reads the screen still reports on standard error.
TEST(ClosedOutput, FailureIsStillReported) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "broken pipe");
    TempDir dir;
    ChildOptions options;
    options.closeStdout = closed;
    options.stdoutBrokenPipe = !closed;
    ChildResult r = runKorap("2\n1\nabc\n", dir.path(), options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ioReport(IO_REAL_SYNTAX, "READ", "CON"));
    EXPECT_FALSE(fileExists(dir.file("matrice.dae")));
  }
}

}  // namespace
}  // namespace korap::test
