// SPDX-License-Identifier: MIT
// Runs that end without a chance to clean up: killed (SIGKILL, which no
// handler sees) part way through a report or at random moments of an order-99
// run, or out of memory under an address-space limit. Nothing of the run's own
// may be left: no new version of a report beside the reports, while each
// report is the earlier one or the complete new one. New versions that runs
// killed where nothing could help left (planted here under the names a run
// makes) are removed by the next run once their process is gone, and only
// then: a live run's and another user's stay.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"

extern char** environ;

namespace korap::test {
namespace {

void plantEarlierReports(const TempDir& dir) {
  writeFile(dir.file("matrice.dae"), OLD_DAE);
  writeFile(dir.file("matrice.tri"), OLD_TRI);
}

// Each report is the earlier one or the complete new one.
void expectOldOrNew(const TempDir& dir, const Reference& ref) {
  std::string dae = readFile(dir.file("matrice.dae")), tri = readFile(dir.file("matrice.tri"));
  EXPECT_TRUE(dae == OLD_DAE || dae == ref.dae) << "matrice.dae is partial: " << dae.size() << " bytes";
  EXPECT_TRUE(tri == OLD_TRI || tri == ref.tri) << "matrice.tri is partial: " << tri.size() << " bytes";
  EXPECT_TRUE(tri == OLD_TRI || dae == ref.dae) << "a new matrice.tri beside an earlier matrice.dae";
}

bool underEmulatorOrSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(KORAP_COVERAGE_BUILD)
  return true;
#else
  return korapUnderEmulator();
#endif
}

// Killed the moment it first writes to the first or the second report, while
// it holds the folder's lock; the next run in the folder is not held up.
TEST(KilledRun, KilledWithinAReportLeavesNothingOfItsOwn) {
  if (!takesPreloadedLibraries(korapBinary())) GTEST_SKIP() << "a statically linked program ignores LD_PRELOAD";
  const std::string input = wholeRun(99);
  Reference ref = referenceRun(input);
  for (int file : {1, 2}) {
    SCOPED_TRACE(file == 1 ? "killed within matrice.dae" : "killed within matrice.tri");
    TempDir dir;
    plantEarlierReports(dir);
    ChildResult r = runKorapThroughShell(std::string("export LD_PRELOAD='") + KORAP_SIGNAL_AT_WRITE +
                                             "' KORAP_TEST_AT_FILE=" + std::to_string(file) +
                                             " KORAP_TEST_SIGNAL=9 ASAN_OPTIONS=verify_asan_link_order=0",
                                         "", input, dir.path());
    EXPECT_EQ(r.status, 128 + SIGKILL);
    EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
    EXPECT_TRUE(readFile(dir.file("matrice.dae")) == (file == 1 ? OLD_DAE : ref.dae));
    EXPECT_TRUE(readFile(dir.file("matrice.tri")) == OLD_TRI);
    // The folder's lock went with the killed run: the next one does not wait.
    ChildResult next = runKorap(input, dir.path());
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.err, "") << "the next run waited for the killed one";
    EXPECT_TRUE(readFile(dir.file("matrice.dae")) == ref.dae && readFile(dir.file("matrice.tri")) == ref.tri);
  }
}

// Starts korap in dir with standard input from the file in, kills it when it
// is still running after delay, and gives its status.
int killedAfter(const std::string& dir, const std::string& in, std::chrono::microseconds delay) {
  std::vector<std::string> words = commandFor(korapBinary());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string here = std::filesystem::current_path();
  std::filesystem::current_path(dir);  // the child starts here
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  std::filesystem::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int st = 0;
  auto until = std::chrono::steady_clock::now() + delay;
  while (::waitpid(pid, &st, WNOHANG) == 0) {  // still running?
    auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::microseconds(0)) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
      break;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::microseconds(200)));
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

TEST(KilledRun, KilledAtRandomMomentsLeavesOldOrNewReportsOnly) {
  constexpr int TRIES = 40;
  const std::string input = wholeRun(99);
  Reference ref = referenceRun(input);
  TempDir inputs;
  writeFile(inputs.file("in"), input);
  TempDir timing;
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(killedAfter(timing.path(), inputs.file("in"), std::chrono::seconds(30)), 0);  // a clean run, timed
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(20261225);
  std::uniform_int_distribution<long> moment(0, whole.count());
  int killedWhileRunning = 0;
  for (int k = 0; k < TRIES; ++k) {
    SCOPED_TRACE("try " + std::to_string(k));
    TempDir dir;
    plantEarlierReports(dir);
    int status = killedAfter(dir.path(), inputs.file("in"), std::chrono::microseconds(moment(random)));
    ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
    killedWhileRunning += status != 0;
    expectOldOrNew(dir, ref);
    // Over an earlier report, a kill between naming the complete new version
    // and renaming it (two calls in a row) leaves that complete version; the
    // next run removes it. Nothing else may be left, and nothing partial.
    std::vector<std::string> names = namesIn(dir.path());
    if (names.size() == 3) {
      // the one that is neither report: matrice.dae.<pid>.new sorts between
      // the two, matrice.tri.<pid>.new after both
      std::string left = names[1] == "matrice.tri" ? names[2] : names[1];
      SCOPED_TRACE("left: " + left);
      std::string text = readFile(dir.file(left));
      EXPECT_TRUE(text == ref.dae || text == ref.tri) << "a partial new version, " << text.size() << " bytes";
      ChildResult next = runKorap(input, dir.path());
      EXPECT_EQ(next.status, 0);
      names = namesIn(dir.path());
    }
    EXPECT_EQ(names, BOTH_REPORTS);
  }
  EXPECT_GT(killedWhileRunning, TRIES / 4) << "the kills came too late to meet the reports";
}

// A process number that is surely not in use: a child that has been waited for.
long goneProcess() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int st = 0;
  ::waitpid(pid, &st, 0);
  return pid;
}

TEST(KilledRun, NextRunRemovesWhatKilledRunsLeft) {
  const std::string input = wholeRun(2);
  Reference ref = referenceRun(input);
  TempDir dir;
  plantEarlierReports(dir);
  const std::string gone = std::to_string(goneProcess());
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::string> removed = {"matrice.dae." + gone + ".new", "matrice.dae." + gone + "-3.new",
                                            "matrice.tri." + gone + ".new"};
  const std::vector<std::string> kept = {
      "matrice.dae." + alive + ".new",    // a run still writing
      "matrice.dae." + gone + ".new.txt",  // not a name a run makes
      "matrice.dae.x" + gone + ".new",
      "other.dae." + gone + ".new",
  };
  for (const auto& n : removed) writeFile(dir.file(n), "a report cut short\r\n");
  for (const auto& n : kept) writeFile(dir.file(n), "someone else's\r\n");
  const std::string foreign = "matrice.tri." + gone + "-1.new";  // another user's: not this user's to remove
  writeFile(dir.file(foreign), "another user's\r\n");
  bool foreignPlanted = ::geteuid() == 0 && ::chown(dir.file(foreign).c_str(), 1, 1) == 0;
  ChildResult r = runKorap(input, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("matrice.dae")), ref.dae);
  for (const auto& n : removed) EXPECT_FALSE(fileExists(dir.file(n))) << n;
  for (const auto& n : kept) EXPECT_TRUE(fileExists(dir.file(n))) << n;
  if (foreignPlanted) {
    EXPECT_TRUE(fileExists(dir.file(foreign))) << foreign;
  }
}

// Out of memory for the report's buffer under an address-space limit: the
// program's own failure report, not an abort, and no file of its own. The
// limits rise in small steps from where the program cannot even start to
// where it runs through, so one of them meets the buffer's allocation.
TEST(KilledRun, OutOfMemoryIsReportedAndLeavesNothing) {
  if (underEmulatorOrSanitizer())
    GTEST_SKIP() << "an emulator, a sanitizer or the coverage counts need far more address space";
  // Without a loader's libraries to map, the program either cannot start under
  // a limit or has room for everything: no limit falls on the buffer.
  if (!takesPreloadedLibraries(korapBinary())) GTEST_SKIP() << "a statically linked program";
  const std::string input = wholeRun(9);
  int reported = 0;
  bool ranThrough = false;
  for (long kb = 2048; kb < 65536 && !ranThrough; kb += kb < 3072 ? 512 : 8) {
    TempDir dir;
    plantEarlierReports(dir);
    ChildResult r = runKorapThroughShell("ulimit -v " + std::to_string(kb), "", input, dir.path());
    // The loader could not map the program, or the system could not map its
    // static storage and killed it before its first instruction (no output).
    if (r.status == 127 || (r.status == 128 + SIGSEGV && r.out.empty())) continue;
    SCOPED_TRACE("limit " + std::to_string(kb) + " kB");
    ranThrough = r.status == 0;
    if (r.status == 1) {
      EXPECT_EQ(r.err, ioReport(IO_NO_MEMORY, "OPEN", "matrice.dae"));
      ++reported;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
    if (!ranThrough) {
      EXPECT_EQ(readFile(dir.file("matrice.dae")), OLD_DAE);
    }
  }
  EXPECT_TRUE(ranThrough);
  EXPECT_GT(reported, 0) << "no limit met the buffer's allocation";
}

}  // namespace
}  // namespace korap::test
