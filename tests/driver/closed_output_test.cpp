// SPDX-License-Identifier: MIT
// Nobody is reading the screen: standard output closed from the start, or a pipe
// whose reader has gone. The screen is lost, but the run is not: it must not die
// of the broken pipe, its reports must be the clean run's byte for byte, and it
// ends with status 0 and nothing on standard error. With standard output closed
// a report file may get descriptor 1, so a screen byte sent while a report is
// open would land in the report; the comparison with the clean run shows it.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// Standard error closed as well: a failure has nowhere to be told, and with
// both outputs closed the report files take descriptors 1 and 2. The failure
// must still end the run with status 1, and the finished input report must not
// have taken in any byte meant for the screen or for standard error.
TEST(ClosedOutput, StandardErrorClosedToo) {
  struct Case {
    const char* what;
    const char* redirections;
    bool triIsDirectory;
    std::string input;
  } cases[] = {
      {"bad element, standard error closed", "2>&-", false, "2\n1\nabc\n"},
      {"matrice.tri a directory, standard error closed", "2>&-", true, wholeRun(2)},
      {"matrice.tri a directory, both outputs closed", ">&- 2>&-", true, wholeRun(2)},
  };
  Reference ref = referenceRun(wholeRun(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.triIsDirectory) ::mkdir(dir.file("matrice.tri").c_str(), 0755);
    ChildResult r = runKorapThroughShell("", c.redirections, c.input, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file("matrice.dae")), c.triIsDirectory ? ref.dae : "");
  }
}

}  // namespace
}  // namespace korap::test
