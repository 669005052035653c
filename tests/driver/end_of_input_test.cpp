// SPDX-License-Identifier: MIT
// The keyboard input ends after every prefix of the lines of whole runs of order
// 1 to 3: the stream simply closes, a Ctrl-Z line ends it, or its last line has
// no line end. While the order or an element is still owed the run must end at
// that read with F6501 and status 1, the screen keeping everything shown before
// it and no report file created or changed; once only the pause's answer is
// owed, the run must finish exactly as a clean one. Also: no input at all, and
// an input that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_support.h"

namespace korap::test {
namespace {

enum class Ending { CLOSED, CTRL_Z_LINE, NO_LAST_LINE_END };

std::string cut(const std::vector<std::string>& lines, size_t k, Ending ending) {
  std::string input = joinLines(lines, k);
  if (ending == Ending::CTRL_Z_LINE) input += "\x1A\r\n";
  if (ending == Ending::NO_LAST_LINE_END && !input.empty()) input.pop_back();
  return input;
}

const char* EARLIER_DAE = "an earlier run's input report\r\n";
const char* EARLIER_TRI = "an earlier run's triangular report\r\n";

TEST(EndOfInput, AfterEveryPrefixOfTheLines) {
  for (int n = 1; n <= 3; ++n) {
    std::vector<std::string> lines = runLines(n);
    Reference ref = referenceRun(wholeRun(n));
    size_t reads = 1 + static_cast<size_t>(n * n);  // the order and the elements
    for (Ending ending : {Ending::CLOSED, Ending::CTRL_Z_LINE, Ending::NO_LAST_LINE_END}) {
      size_t shownBefore = 0;
      for (size_t k = 0; k <= lines.size(); ++k) {
        for (bool earlier : {false, true}) {
          SCOPED_TRACE("order " + std::to_string(n) + ", " + std::to_string(k) + " lines, ending " +
                       std::to_string(static_cast<int>(ending)) + (earlier ? ", earlier reports" : ""));
          TempDir dir;
          if (earlier) {
            writeFile(dir.file("matrice.dae"), EARLIER_DAE);
            writeFile(dir.file("matrice.tri"), EARLIER_TRI);
          }
          ChildResult r = runKorap(cut(lines, k, ending), dir.path());
          if (k < reads) {  // a value still owed: the run ends at its read
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, ioReport(IO_END_OF_INPUT, "READ", "CON"));
            EXPECT_EQ(ref.out.compare(0, r.out.size(), r.out), 0) << "the screen is not the clean run's start";
            if (!earlier) {
              EXPECT_GT(r.out.size(), shownBefore) << "the run did not get one read further than before";
              shownBefore = r.out.size();
            }
            EXPECT_EQ(readFile(dir.file("matrice.dae")), earlier ? EARLIER_DAE : "");
            EXPECT_EQ(readFile(dir.file("matrice.tri")), earlier ? EARLIER_TRI : "");
            EXPECT_EQ(fileExists(dir.file("matrice.dae")), earlier);
            EXPECT_EQ(fileExists(dir.file("matrice.tri")), earlier);
          } else {  // at most the pause's answer missing: an empty answer
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, ref.out);
            EXPECT_EQ(readFile(dir.file("matrice.dae")), ref.dae);
            EXPECT_EQ(readFile(dir.file("matrice.tri")), ref.tri);
          }
        }
      }
    }
  }
}

// Standard input that is empty from the start, as /dev/null is.
TEST(EndOfInput, NoInputAtAll) {
  TempDir dir;
  ChildOptions options;
  options.noStdin = true;
  ChildResult r = runKorap("", dir.path(), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, ioReport(IO_END_OF_INPUT, "READ", "CON"));
  EXPECT_FALSE(fileExists(dir.file("matrice.dae")));
}

// Standard input that cannot be read at all (a directory): the read itself fails.
TEST(KeyboardFault, ReadFails) {
  TempDir dir;
  ChildResult r = runKorapThroughShell("", "< /", "", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, ioReport(IO_KEYBOARD_FAILED, "READ", "CON"));
  EXPECT_FALSE(fileExists(dir.file("matrice.dae")));
}

}  // namespace
}  // namespace korap::test
