// SPDX-License-Identifier: MIT
// Faults of single system calls, made with strace's fault injection where
// strace is installed: an interrupted call (EINTR) anywhere in a run is made
// again and the run ends as a clean run does; the new report is on the disk
// (fsync) before it takes the report's name and the directory after; a failed
// sync fails the report; a folder that cannot be locked is written without
// the lock; a new version whose removal fails too is named in the failure
// report and removed by the next run. And the directory removed,
// with everything in it, while the input report is written (a preloaded
// library): F6416, as when it was removed before the run. The wider sweep over
// every call of a run is scripts/ci/system_call_fault_sweep.sh.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fault_support.h"

namespace korap::test {
namespace {

std::string whyNoStrace() {
#if defined(__SANITIZE_ADDRESS__)
  return "the sanitizer's own start-up calls would meet the faults";
#else
  if (korapUnderEmulator()) return "the program runs under an emulator, whose own calls strace would see";
  ChildResult r = runProgram("/bin/sh", "exec strace -o /dev/null true\n", "/");
  return r.status == 0 ? "" : "strace cannot trace here: " + r.err;
#endif
}

class SyscallFault : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = whyNoStrace();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  // A run under strace with the given options; strace's own output goes to trace.
  ChildResult traced(const std::string& options, const std::string& input, const std::string& dir) {
    return runKorapThroughShell("", "", input, dir,
                                "strace -f -o '" + traces_.file("trace") + "' " + options);
  }
  std::string lastTrace() { return readFile(traces_.file("trace")); }

 private:
  TempDir traces_;
};

// The calls a clean run makes, in order, as strace names them, with the line
// of each; those of the dynamic loader (opening and mapping the libraries)
// are not the program's and are marked.
struct Call {
  std::string name, line;
  bool loader;
};

std::vector<Call> callsIn(const std::string& trace) {
  std::vector<Call> calls;
  std::istringstream lines(trace);
  bool started = false;  // the loader is done once the program looks at a report name or reads input
  for (std::string line; std::getline(lines, line);) {
    size_t from = line.find_first_not_of("0123456789");  // past the process number (-f)
    from = line.find_first_not_of(' ', from);           // and the blanks that pad it
    if (from == std::string::npos) continue;
    std::string rest = line.substr(from);
    size_t paren = rest.find('(');
    if (paren == std::string::npos || rest.rfind("+++", 0) == 0 || rest.rfind("---", 0) == 0) continue;
    std::string name = rest.substr(0, paren);
    if (rest.find("matrice.") != std::string::npos || rest.rfind("read(0,", 0) == 0) started = true;
    calls.push_back({name, rest, !started});
  }
  return calls;
}

// An interrupted call is made again, at every call of these kinds a run makes:
// the run ends as the clean run did.
TEST_F(SyscallFault, InterruptedCallsAreMadeAgain) {
#ifdef KORAP_COVERAGE_BUILD
  GTEST_SKIP() << "the coverage counts written at the end would meet the interrupted writes";
#endif
  const std::string input = wholeRun(2);
  Reference ref = referenceRun(input);
  const std::string kinds = "openat,rename,linkat,fsync,fchmod,fchown,newfstatat,read,write,unlink,unlinkat,flock";
  TempDir probe;
  writeFile(probe.file("matrice.dae"), OLD_DAE);
  writeFile(probe.file("matrice.tri"), OLD_TRI);
  ASSERT_EQ(traced("-e trace=" + kinds, input, probe.path()).status, 0);
  std::map<std::string, int> seen;
  int tried = 0;
  for (const Call& call : callsIn(lastTrace())) {
    int k = ++seen[call.name];
    if (call.loader) continue;
    SCOPED_TRACE("EINTR at " + call.name + " call " + std::to_string(k) + ": " + call.line);
    TempDir dir;
    writeFile(dir.file("matrice.dae"), OLD_DAE);
    writeFile(dir.file("matrice.tri"), OLD_TRI);
    ChildResult r = traced("-e inject=" + call.name + ":error=EINTR:when=" + std::to_string(k), input, dir.path());
    ++tried;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readFile(dir.file("matrice.dae")) == ref.dae);
    EXPECT_TRUE(readFile(dir.file("matrice.tri")) == ref.tri);
    EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
  }
  EXPECT_GT(tried, 20);
}

// A folder that cannot be locked (a file system without locks, a network one
// that locks only files open for writing, a folder that cannot be opened for
// the lock) is written without the lock, as if there were none, and a lock
// held a moment is taken at the next try: the run ends as the clean run did.
TEST_F(SyscallFault, FolderThatCannotBeLockedIsWrittenWithoutTheLock) {
  const std::string input = wholeRun(2);
  Reference ref = referenceRun(input);
  TempDir probe;
  ASSERT_EQ(traced("-e trace=openat,read", input, probe.path()).status, 0);  // the reads tell the loader's end
  int lockOpen = 0, k = 0;  // which openat of the run opens the folder for its lock: the first of "."
  for (const Call& call : callsIn(lastTrace())) {
    if (call.name != "openat") continue;
    ++k;
    if (!call.loader && call.line.rfind("openat(AT_FDCWD, \".\", O_RDONLY", 0) == 0) {
      lockOpen = k;
      break;
    }
  }
  ASSERT_GT(lockOpen, 0) << "no open of the folder in the clean run";
  struct Case {
    const char* what;
    std::string injection;
  } cases[] = {
      // every flock refused, so a run that took the refusal for a holder would wait, tell it and fail again
      {"no locks on this file system", "flock:error=ENOLCK"},
      {"locks only on files open for writing", "flock:error=EBADF"},
      {"a lock that cannot be had", "flock:error=EINVAL"},
      {"held a moment by another run", "flock:error=EAGAIN:when=1..3"},
      {"the folder cannot be opened for the lock", "openat:error=EACCES:when=" + std::to_string(lockOpen)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ChildResult r = traced("-e inject=" + c.injection, input, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == ref.out);
    EXPECT_TRUE(readFile(dir.file("matrice.dae")) == ref.dae);
    EXPECT_TRUE(readFile(dir.file("matrice.tri")) == ref.tri);
    EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
  }
}

// Each report: its bytes synced before the call that names it, the directory
// synced after the name is in place; before the next report is opened.
TEST_F(SyscallFault, ReportIsSyncedBeforeItsNameAndTheDirectoryAfter) {
  TempDir dir;
  writeFile(dir.file("matrice.dae"), OLD_DAE);
  ASSERT_EQ(traced("-e trace=fsync,rename,linkat,openat", wholeRun(2), dir.path()).status, 0);
  std::string order;
  for (const Call& call : callsIn(lastTrace())) {
    if (call.loader) continue;
    if (call.name == "fsync") order += "S";
    if (call.name != "linkat" && call.name != "rename") continue;
    bool dae = call.line.find("\"matrice.dae\"") != std::string::npos;
    bool tri = call.line.find("\"matrice.tri\"") != std::string::npos;
    order += dae ? "D" : tri ? "T" : "l";
  }
  // dae over an earlier report: synced, refused its name (taken), linked to a
  // name of its own, renamed over the name, the directory synced; tri, a new
  // report: synced, linked to its name, the directory synced.
  EXPECT_EQ(order, "SDlDSSTS");
}

TEST_F(SyscallFault, FailedSyncFailsTheReport) {
  const std::string input = wholeRun(2);
  Reference ref = referenceRun(input);
  struct Case {
    const char* what;
    int when;  // which fsync of the run fails
    const char* error;
    int number;
    bool daeNew;
  } cases[] = {
      {"the input report's bytes, EIO", 1, "EIO", IO_WRITE_NOT_ALLOWED, false},
      {"the input report's bytes, ENOSPC", 1, "ENOSPC", IO_DISK_FULL, false},
      {"the directory after the input report", 2, "EIO", IO_WRITE_NOT_ALLOWED, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("matrice.dae"), OLD_DAE);
    writeFile(dir.file("matrice.tri"), OLD_TRI);
    ChildResult r = traced(std::string("-e inject=fsync:error=") + c.error + ":when=" + std::to_string(c.when),
                           input, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ioReport(c.number, "CLOSE", "matrice.dae"));
    EXPECT_TRUE(readFile(dir.file("matrice.dae")) == (c.daeNew ? ref.dae : OLD_DAE));
    EXPECT_TRUE(readFile(dir.file("matrice.tri")) == OLD_TRI);
    EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
  }
}

// The rename over the earlier report fails, and so does the removal of the
// new version: the failure report names what is left, and the next run, once
// this one is gone, removes it.
TEST_F(SyscallFault, NewVersionThatCannotBeRemovedIsNamedAndRemovedNextTime) {
  const std::string input = wholeRun(2);
  TempDir dir;
  writeFile(dir.file("matrice.dae"), OLD_DAE);
  ChildResult r = traced("-e inject=rename:error=EIO:when=1 -e inject=unlink:error=EACCES", input, dir.path());
  EXPECT_EQ(r.status, 1);
  std::string first = ioReport(IO_WRITE_NOT_ALLOWED, "CLOSE", "matrice.dae");
  ASSERT_EQ(r.err.substr(0, first.size()), first);
  std::string third = r.err.substr(first.size());
  const std::string opening = "- file non rimosso: matrice.dae.";
  ASSERT_EQ(third.substr(0, opening.size()), opening) << third;
  std::string left = third.substr(2 + std::string("file non rimosso: ").size());
  left = left.substr(0, left.find('\r'));
  EXPECT_TRUE(fileExists(dir.file(left))) << left;
  EXPECT_EQ(readFile(dir.file("matrice.dae")), OLD_DAE);
  ChildResult next = runKorap(input, dir.path());
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
}

// The current directory, with everything in it, removed while the input
// report is being written: the report has nowhere to go, and the failure is
// the missing directory's, as at an open.
TEST(DirectoryRemoved, WhileTheInputReportIsWritten) {
  if (!takesPreloadedLibraries(korapBinary())) GTEST_SKIP() << "a statically linked program ignores LD_PRELOAD";
  TempDir dir;
  ChildResult r = runKorapThroughShell(std::string("mkdir gone && cd gone && export LD_PRELOAD='") +
                                           KORAP_SIGNAL_AT_WRITE +
                                           "' KORAP_TEST_AT_FILE=1 KORAP_TEST_REMOVE_DIRECTORY=1"
                                           " ASAN_OPTIONS=verify_asan_link_order=0",
                                       "", wholeRun(99), dir.path());
  EXPECT_EQ(r.status, 1);
  // Under qemu-user the emulated loader, which also meets the library in the
  // emulator's own start, says a line of its own before the program's report.
  std::string err = r.err;
  if (korapUnderEmulator() && err.rfind("ERROR: ld.so:", 0) == 0) err.erase(0, err.find('\n') + 1);
  EXPECT_EQ(err, ioReport(IO_OPEN_NOT_FOUND, "CLOSE", "matrice.dae"));
  EXPECT_FALSE(fileExists(dir.file("gone")));
}

}  // namespace
}  // namespace korap::test
