// SPDX-License-Identifier: MIT
// Runs that meet in one folder take turns at its reports: pairs of runs
// started together leave the two reports of one of them, never the input
// report of one beside the triangular report of the other, and each run's
// screen and status are what it gives alone; a run that finds the folder held
// writes nothing until it is free, says once that it waits when that lasts
// over a second, and otherwise nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"
#include "textio/report_file.h"

namespace korap::test {
namespace {

const std::string NOTICE(FOLDER_WAIT_NOTICE);

// Two runs at once, of orders 99 and 98, so their reports tell them apart. Both
// wait behind one gate that opens for both at once; 30 pairs, each in a folder
// of its own.
TEST(FolderLock, RunsStartedTogetherLeaveOneRunsPair) {
  constexpr int PAIRS = 30;
  const int orders[2] = {99, 98};
  TempDir inputs;
  Reference refs[2];
  const std::string gate = inputs.file("gate");
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  std::string script = "#!/bin/sh\n";
  for (int k = 0; k < 2; ++k) {
    std::string input = wholeRun(orders[k]);
    refs[k] = referenceRun(input);
    std::string in = inputs.file("in" + std::to_string(k)), tag = std::to_string(k);
    writeFile(in, input);
    script += "((cat '" + gate + "' >/dev/null; cat '" + in + "') | " + korapCommandLine() + " >'" +
              inputs.file("out" + tag) + "' 2>'" + inputs.file("err" + tag) + "'; echo $? >'" +
              inputs.file("status" + tag) + "') &\n";
  }
  script += "sleep 0.2; : >'" + gate + "'; wait\n";  // both wait at the gate by now
  writeFile(inputs.file("pair.sh"), script);
  ::chmod(inputs.file("pair.sh").c_str(), 0755);
  int pairsOf[2] = {0, 0};
  for (int pair = 0; pair < PAIRS; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    TempDir dir;
    ChildResult r = runProgram(inputs.file("pair.sh"), "", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE("order " + std::to_string(orders[k]));
      std::string tag = std::to_string(k);
      EXPECT_EQ(readFile(inputs.file("status" + tag)), "0\n");
      EXPECT_TRUE(readFile(inputs.file("out" + tag)) == refs[k].out) << "the screen differs from the run's alone";
      std::string err = readFile(inputs.file("err" + tag));
      EXPECT_TRUE(err.empty() || err == NOTICE) << err;
    }
    std::string dae = readFile(dir.file("matrice.dae")), tri = readFile(dir.file("matrice.tri"));
    int owner = dae == refs[0].dae ? 0 : dae == refs[1].dae ? 1 : -1;
    ASSERT_NE(owner, -1) << "matrice.dae is no run's input report (" << dae.size() << " bytes)";
    EXPECT_TRUE(tri == refs[owner].tri) << "matrice.tri is not the triangular report of the order-"
                                        << orders[owner] << " run whose matrice.dae is there";
    EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
    ++pairsOf[owner];
  }
  std::printf("pairs left by the order-99 run: %d, by the order-98 run: %d\n", pairsOf[0], pairsOf[1]);
}

// The test holds the folder's lock itself, as another run would, and gives
// it up after a while; the run waits for it without writing a report, then
// runs as it would alone. A wait over a second is told once, a shorter one
// not at all.
TEST(FolderLock, RunWaitsForTheFolderThenRunsAsAlone) {
  const double slow = korapUnderEmulator() ? 4 : 1;  // the emulator's start counts against the hold
  struct Case {
    const char* what;
    double holdSeconds;
    bool told;
  };
  const Case cases[] = {
      {"held a moment", 0.3, false},
      {"held over the notice time", LOCK_NOTICE_MS / 1000.0 + 1.5 * slow, true},
  };
  const std::string input = wholeRun(3);
  Reference ref = referenceRun(input);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // close-on-exec: a copy of it in the run would be a holder the run waits for too
    int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<std::string> namesWhileHeld;
    auto start = std::chrono::steady_clock::now();
    std::thread holder([&] {
      std::this_thread::sleep_for(std::chrono::duration<double>(c.holdSeconds));
      namesWhileHeld = namesIn(dir.path());
      ::close(held);
    });
    ChildResult r = runKorap(input, dir.path());
    double took = secondsSince(start);
    holder.join();
    EXPECT_TRUE(namesWhileHeld.empty()) << "a report was begun while the folder was held";
    EXPECT_GE(took, c.holdSeconds) << "the run did not wait";
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == ref.out) << "the screen differs from the run's alone";
    EXPECT_EQ(r.err, c.told ? NOTICE : "");
    EXPECT_TRUE(readFile(dir.file("matrice.dae")) == ref.dae);
    EXPECT_TRUE(readFile(dir.file("matrice.tri")) == ref.tri);
    EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
  }
}

// A rejected order writes no report, so it never waits for the folder.
TEST(FolderLock, RejectedOrderDoesNotWait) {
  TempDir dir;
  int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ChildOptions o;
  o.timeoutSeconds = korapUnderEmulator() ? 30 : 10;
  ChildResult r = runKorap("100\n", dir.path(), o);
  ::close(held);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

}  // namespace
}  // namespace korap::test
