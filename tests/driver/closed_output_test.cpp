// SPDX-License-Identifier: MIT
// Nobody is reading the screen: standard output closed from the start, a pipe
// whose reader has gone or goes away part way (`korap < file | head`), a full
// device. The run must not die of the broken pipe, its reports must be the
// clean run's byte for byte, and its status must tell whether the screen got
// through: a closed standard output is held on the null device, which takes
// everything (status 0, nothing on standard error); a write that fails ends
// the run, once its reports are written, with F6505 on WRITE(CON) and status 1.
// With standard output closed a report file may get descriptor 1, so a screen
// byte sent while a report is open would land in the report; the comparison
// with the clean run shows it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "fault_support.h"

namespace korap::test {
namespace {

TEST(ClosedOutput, RunsOnAndWritesItsReports) {
  enum class Output { CLOSED, BROKEN_PIPE, READER_GOES, FULL_DEVICE };
  struct Case {
    const char* what;
    Output output;
    int order;
  } cases[] = {
      {"closed, order 2 (echoes and the pause)", Output::CLOSED, 2},
      {"closed, order 9 (no echo)", Output::CLOSED, 9},
      {"broken pipe, order 2", Output::BROKEN_PIPE, 2},
      {"broken pipe, order 9", Output::BROKEN_PIPE, 9},
      // 80 kB of screen, more than a pipe holds: the reader is surely gone
      // before the last writes.
      {"reader gone after 100 bytes, order 99", Output::READER_GOES, 99},
      {"/dev/full, order 3", Output::FULL_DEVICE, 3},
      {"/dev/full, order 99", Output::FULL_DEVICE, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input = wholeRun(c.order);
    Reference ref = referenceRun(input);
    TempDir dir;
    ChildOptions options;
    options.closeStdout = c.output == Output::CLOSED;
    options.stdoutBrokenPipe = c.output == Output::BROKEN_PIPE;
    if (c.output == Output::READER_GOES) options.stdoutReadLimit = 100;
    if (c.output == Output::FULL_DEVICE) options.stdoutFile = "/dev/full";
    ChildResult r = runKorap(input, dir.path(), options);
    if (c.output == Output::CLOSED) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1) << "killed by signal " << r.status - 128 << "?";
      EXPECT_EQ(r.err, ioReport(IO_SCREEN_FAILED, "WRITE", "CON"));
    }
    if (c.output == Output::READER_GOES) {
      EXPECT_EQ(r.out, ref.out.substr(0, 100));
    }
    EXPECT_EQ(readFile(dir.file("matrice.dae")), ref.dae);
    EXPECT_EQ(readFile(dir.file("matrice.tri")), ref.tri);
  }
}

// A failure while nobody reads the screen still reports on standard error, and
// it is that failure, not the lost screen, that the report names.
TEST(ClosedOutput, FailureIsStillReported) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "broken pipe");
    TempDir dir;
    ChildOptions options;
    options.closeStdout = closed;
    options.stdoutBrokenPipe = !closed;
    ChildResult r = runKorap("2\n1\nabc\n", dir.path(), options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ioReport(IO_REAL_SYNTAX, "READ", "CON", 3));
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
