// SPDX-License-Identifier: MIT
// Keyboard input no user types: megabytes of random bytes, a line of a
// megabyte, NUL bytes. The program must end with one failure report and status
// 1 within a second or two when the input is bad, and must finish like a clean
// run when the bad part is only a line's rest that a read drops anyway.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "fault_support.h"

namespace korap::test {
namespace {

// An emulator (qemu-user on a cross row, with the other rows' tests beside it
// on two cores) takes several times as long for the same run.
const double QUICK_SECONDS = korapUnderEmulator() ? 10.0 : 2.0;

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// number 0: the run finished as the clean reference run did; otherwise it ended
// at a read of the given line with that failure, before any report was written.
void expectOutcome(const ChildResult& r, const TempDir& dir, int number, int line, const Reference& ref) {
  if (number == 0) {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file("matrice.dae")), ref.dae);
    EXPECT_EQ(readFile(dir.file("matrice.tri")), ref.tri);
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ioReport(number, "READ", "CON", line));
    EXPECT_FALSE(fileExists(dir.file("matrice.dae")));
  }
}

TEST(HostileInput, TenMegabytesOfRandomBytes) {
  const size_t TEN_MB = 10u << 20;
  struct Case {
    const char* before;  // typed before the noise starts
    unsigned seed;
  } cases[] = {{"", 1}, {"", 2}, {"", 3}, {"99\n", 4}, {"2\n1\n", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("after \"" + std::string(c.before) + "\", seed " + std::to_string(c.seed));
    TempDir dir;
    auto start = std::chrono::steady_clock::now();
    ChildResult r = runKorap(c.before + randomBytes(TEN_MB, c.seed), dir.path());
    double seconds = secondsSince(start);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(reportCount(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("\r\nrun-time error F", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(": READ(CON)\r\n"), std::string::npos) << r.err;
    EXPECT_LT(seconds, QUICK_SECONDS);
    EXPECT_FALSE(fileExists(dir.file("matrice.dae")));
  }
}

// Lines far longer than the 132 bytes a keyboard line holds, from a file or a
// pipe: they arrive in pieces and the reader joins them.
TEST(HostileInput, MegabyteLine) {
  const std::string MB_BLANKS(1u << 20, ' ');
  const std::string MB_DIGITS(1u << 20, '7');
  const std::vector<std::string> lines = runLines(2);
  auto from = [&](size_t k) { return joinLines(lines, lines.size()).substr(joinLines(lines, k).size()); };
  const std::string rest = from(1);  // the elements and the pause answer
  struct Case {
    const char* what;
    std::string input;
    int number;  // 0: the run must finish as a clean run of order 2
    int line;    // the line a failure names
  } cases[] = {
      {"order followed by a megabyte of blanks", "2" + MB_BLANKS + "\n" + rest, 0, 0},
      {"a megabyte of blanks before the order", MB_BLANKS + "2\n" + rest, 0, 0},
      {"an element whose line goes on for a megabyte", "2\n" + lines[1] + ", " + MB_DIGITS + "x\n" + from(2), 0, 0},
      {"an order of a megabyte of digits", MB_DIGITS + "\n" + rest, IO_INTEGER_OVERFLOW, 1},
      {"an element of a megabyte of digits", "2\n" + MB_DIGITS + "\n" + rest, IO_REAL_SYNTAX, 2},
      {"an element after a megabyte line", "2" + MB_BLANKS + "\nuno\n" + rest, IO_REAL_SYNTAX, 2},
      {"a megabyte line without any line end", MB_BLANKS, IO_END_OF_INPUT, 0},
  };
  Reference ref = referenceRun(wholeRun(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto start = std::chrono::steady_clock::now();
    ChildResult r = runKorap(c.input, dir.path());
    EXPECT_LT(secondsSince(start), QUICK_SECONDS);
    expectOutcome(r, dir, c.number, c.line, ref);
  }
}

// A NUL is no separator: inside a value it is a bad character; only at the very
// end of the input is it dropped, as padding.
TEST(HostileInput, NulBytes) {
  using namespace std::string_literals;
  const std::string whole = wholeRun(2);
  struct Case {
    const char* what;
    std::string input;
    int number;  // 0: the run must finish as a clean run of order 2
    int line;    // the line a failure names
  } cases[] = {
      {"nothing but NULs", "\0\0\0\0"s, IO_END_OF_INPUT, 0},
      {"a NUL after the order", "2\0\n"s, IO_INTEGER_SYNTAX, 1},
      {"a NUL before the order", "\0"s "2\n"s, IO_INTEGER_SYNTAX, 1},
      {"an element that is a NUL", "2\n\0\n"s, IO_REAL_SYNTAX, 2},
      {"an element with a NUL inside", "2\n1\0"s "5\n"s, IO_REAL_SYNTAX, 2},
      {"NULs after a whole run", whole + "\0\0\0"s, 0, 0},
      {"a whole run whose last line ends in NULs instead of its line end",
       whole.substr(0, whole.size() - 2) + "\0\0"s, 0, 0},
  };
  Reference ref = referenceRun(whole);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ChildResult r = runKorap(c.input, dir.path());
    expectOutcome(r, dir, c.number, c.line, ref);
  }
}

}  // namespace
}  // namespace korap::test
