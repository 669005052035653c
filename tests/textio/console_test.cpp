// SPDX-License-Identifier: MIT
// The console channel byte for byte: carriage control and the owed line end on
// the writing side; on the reading side, keyboard lines from a file, a slow
// pipe and a terminal, with the end-of-input and too-long-line failures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "console_fixture.h"
#include "pty_process.h"
#include "textio/console_internal.h"

namespace korap::test {
namespace {

using namespace std::string_literals;

using RecordStream = PipeConsole;

TEST_F(RecordStream, CarriageControlAndOwedLineEnds) {
  struct Case {
    std::vector<std::string> records;
    std::string screen;  // after closeConsole
  };
  const Case cases[] = {
      {{" ab", " cd", " ef"}, "ab\r\ncd\r\nef\r\n"},
      {{" ab", "0cd"}, "ab\r\n\r\ncd\r\n"},           // one blank line first
      {{"0cd"}, "\r\ncd\r\n"},                         // no line open: one line end only
      {{" ab", "+cd"}, "ab\rcd\r\n"},                  // overprint
      {{"+cd"}, "\rcd\r\n"},
      {{" ab", "1cd"}, "ab\r\n\f\b \rcd\r\n"},         // new page, whatever is open
      {{"1cd"}, "\r\n\f\b \rcd\r\n"},
      {{" ab", " "}, "ab\r\n\r\n"},                    // a blank record: an empty line
      {{" ab", ""}, "ab\r\n\r\n"},                     // an empty record is one blank
      {{"xab"}, "ab\r\n"},                             // any other first character: a plain line
      {{" "}, "\r\n"},
      {{" \xC4\xC5"}, "\xC4\xC5\r\n"},                 // code page 437 bytes pass as they are
  };
  for (const Case& c : cases) {
    openConsole(in_[0], out_[1]);
    for (const std::string& r : c.records) showRecord(r);
    closeConsole();
    EXPECT_EQ(screen(), c.screen) << c.records.back();
  }
}

TEST_F(RecordStream, EmptyRecordsAfterAnOpenLineSendOneLineEndEach) {
  showRecord(" ab");
  for (int k = 0; k < 26; ++k) showRecord("");
  showRecord(" title");
  closeConsole();
  std::string expected = "ab";
  for (int k = 0; k < 27; ++k) expected += "\r\n";
  EXPECT_EQ(screen(), expected + "title\r\n");
}

TEST_F(RecordStream, EmptyRecordsAtTheStartSendOneLineEndFewer) {
  for (int k = 0; k < 26; ++k) showRecord("");
  showRecord(" title");
  std::string expected;
  for (int k = 0; k < 26; ++k) expected += "\r\n";
  EXPECT_EQ(screen(), expected + "title");
}

TEST_F(RecordStream, LongRecordPiecesJoinWithoutABreak) {
  std::string first = " " + std::string(131, 'a');
  std::string second(132, 'b');
  showRecord(" x");
  showRecord(first);
  continueRecord(second);
  continueRecord("c");
  showRecord(" y");
  EXPECT_EQ(screen(), "x\r\n" + std::string(131, 'a') + second + "c\r\ny");
}

TEST_F(RecordStream, BreakLineEndsTheLineButKeepsItOwed) {
  breakLine();  // nothing open: nothing sent
  EXPECT_EQ(screen(), "");
  showRecord(" ab");
  breakLine();
  EXPECT_TRUE(lineOpen());
  showRecord(" cd");
  EXPECT_EQ(screen(), "ab\r\n\r\ncd");
}

TEST_F(RecordStream, CloseConsoleSendsTheOwedLineEndOnce) {
  closeConsole();
  EXPECT_EQ(screen(), "");
  showRecord(" ab");
  closeConsole();
  closeConsole();
  EXPECT_EQ(screen(), "ab\r\n");
}

TEST_F(RecordStream, OutputIsBufferedUntilFlushed) {
  showRecord(" ab");
  EXPECT_EQ(readAvailable(out_[0]), "");
  flushConsole();
  EXPECT_EQ(readAvailable(out_[0]), "ab");
}

TEST_F(RecordStream, MoreThanTheBufferHoldsArrivesWholeAndInOrder) {
  std::string expected;
  for (int k = 0; k < 500; ++k) {
    std::string text = "record " + std::to_string(k);
    showRecord(" " + text);
    expected += (k ? "\r\n" : "") + text;
  }
  EXPECT_EQ(screen(), expected);
}

TEST_F(RecordStream, WriteToAClosedReaderGoesUnnoticed) {
  ::close(out_[0]);
  out_[0] = -1;
  showRecord(" ab");
  flushConsole();  // EPIPE, and SIGPIPE would have killed the test
  showRecord(" cd");
  closeConsole();
  SUCCEED();
}

// Started with standard output and standard error closed, the program must not
// leave those descriptors free: the first report file opened would take them,
// and screen text or a failure report would be written into the report.
[[noreturn]] void openWithOutputsClosed() {
  int in[2];
  if (::pipe(in) != 0) std::_Exit(3);
  ::close(1);
  ::close(2);
  openConsole(in[0], 1);
  struct stat null;
  if (::stat("/dev/null", &null) != 0) std::_Exit(4);
  for (int fd = 1; fd <= 2; ++fd) {
    struct stat held;
    if (::fstat(fd, &held) != 0) std::_Exit(10 + fd);          // left closed?
    if (held.st_rdev != null.st_rdev || !S_ISCHR(held.st_mode)) std::_Exit(20 + fd);
  }
  std::_Exit(0);
}

TEST(ConsoleOpening, ClosedStandardOutputsAreHeldOnDevNull) {
  EXPECT_EXIT(openWithOutputsClosed(), ::testing::ExitedWithCode(0), "");
}

// ---- keyboard lines -------------------------------------------------------

using KeyboardLines = PipeConsole;

std::string takeLine() {
  nextKeyboardLine();
  KeyboardLine& line = keyboardLine();
  std::string s(line.bytes, static_cast<size_t>(line.count));
  line.position = line.count;
  return s;
}

TEST_F(KeyboardLines, ManyLinesInOneChunkComeOneAtATime) {
  feed("1\n22\r\n\n333");
  endInput();
  EXPECT_EQ(takeLine(), "1\n");
  EXPECT_EQ(takeLine(), "22\r\n");
  EXPECT_EQ(takeLine(), "\n");
  EXPECT_EQ(takeLine(), "333\n");  // the last line gets its line end
  EXPECT_EQ(failureOf(takeLine), IO_END_OF_INPUT);
}

TEST_F(KeyboardLines, LinesArrivingInPiecesFromASlowPipeComeWhole) {
  std::thread writer([this] {
    for (std::string_view piece : {"1", "2\n3", "4", "\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      feed(piece);
    }
    endInput();
  });
  EXPECT_EQ(takeLine(), "12\n");
  EXPECT_EQ(takeLine(), "34\n");
  writer.join();
  EXPECT_EQ(failureOf(takeLine), IO_END_OF_INPUT);
}

TEST_F(KeyboardLines, LongFileLineComesInPiecesOf132) {
  std::string longLine(300, 'x');
  feed(longLine + "\nnext\n");
  endInput();
  EXPECT_EQ(takeLine(), std::string(132, 'x'));
  EXPECT_FALSE(keyboardLine().complete);
  EXPECT_EQ(takeLine(), std::string(132, 'x'));
  EXPECT_EQ(takeLine(), std::string(36, 'x') + "\n");
  EXPECT_TRUE(keyboardLine().complete);
  EXPECT_EQ(takeLine(), "next\n");
}

TEST_F(KeyboardLines, LineOf131BytesAndItsLineEndIsOneLine) {
  std::string line(131, 'y');
  feed(line + "\n");
  endInput();
  EXPECT_EQ(takeLine(), line + "\n");
  EXPECT_TRUE(keyboardLine().complete);
}

TEST_F(KeyboardLines, DroppingALongLineDropsAllItsPieces) {
  feed(std::string(300, 'x') + "\nnext\n");
  endInput();
  takeLine();
  dropKeyboardLine();
  EXPECT_EQ(takeLine(), "next\n");
}

TEST_F(KeyboardLines, CtrlZEndsTheInput) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;  // before the end of input
  };
  const Case cases[] = {
      {"\x1a\r\n", {}},                       // Ctrl-Z and Enter
      {"\x1a\n", {}},
      {"5\x1a\n", {}},                        // the line's last character decides
      {"3\r\n\x1a", {"3\r\n"}},               // a file made elsewhere, Ctrl-Z at its end
      {"3\x1a", {"3\n"}},                     // Ctrl-Z padding a last line
      {"3\n\0\0\0"s, {"3\n"}},                // NUL padding
      {"\x1a" "5\n6\n", {"\x1a" "5\n", "6\n"}},  // elsewhere on the line it is a character
      {"", {}},
  };
  for (const Case& c : cases) {
    reopen();
    feed(c.input);
    endInput();
    for (const std::string& expected : c.lines) EXPECT_EQ(takeLine(), expected) << c.input;
    EXPECT_EQ(failureOf(takeLine), IO_END_OF_INPUT) << c.input;
  }
}

TEST_F(KeyboardLines, FailedReadIs6500) {
  int dir = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  openConsole(dir, out_[1]);
  EXPECT_EQ(failureOf(takeLine), IO_KEYBOARD_FAILED);
  ::close(dir);
}

TEST_F(KeyboardLines, PendingOutputIsSentBeforeTheRead) {
  showRecord(" ----->");
  feed("3\n");
  takeLine();
  EXPECT_EQ(readAvailable(out_[0]), "----->");
}

// ---- the channel on a terminal --------------------------------------------

TEST_F(TerminalConsole, BothEndsOnTheTerminalShareOneState) {
  EXPECT_TRUE(consoleShared());
  showRecord(" ab");
  lineEnded();  // a read that consumed a line end closes the writing side's line too
  EXPECT_FALSE(lineOpen());
}

TEST_F(TerminalConsole, EachTypedLineIsOneKeyboardLine) {
  std::thread typist = typeAfter("?", "12\r34\r");
  showRecord(" ?");
  EXPECT_EQ(takeLine(), "12\n");  // Enter's CR arrives as LF in line mode
  EXPECT_EQ(takeLine(), "34\n");
  typist.join();
}

TEST_F(TerminalConsole, LineOver132BytesIs6407) {
  writeBytes(master_, std::string(132, 'z') + "\r");
  EXPECT_EQ(failureOf(takeLine), IO_LINE_TOO_LONG);
}

TEST_F(TerminalConsole, LineOf131BytesIsAccepted) {
  writeBytes(master_, std::string(131, 'z') + "\r");
  EXPECT_EQ(takeLine(), std::string(131, 'z') + "\n");
}

TEST_F(TerminalConsole, CtrlDAloneIsTheEndOfInput) {
  writeBytes(master_, "\x04");
  EXPECT_EQ(failureOf(takeLine), IO_END_OF_INPUT);
}

TEST_F(TerminalConsole, CtrlDAfterTextEndsTheLine) {
  writeBytes(master_, "42\x04");
  EXPECT_EQ(takeLine(), "42\n");
}

TEST_F(TerminalConsole, CtrlZAndEnterIsTheEndOfInput) {
  writeBytes(master_, "\x16\x1a\r");  // Ctrl-V quotes it: on Linux Ctrl-Z alone suspends
  EXPECT_EQ(failureOf(takeLine), IO_END_OF_INPUT);
}

TEST_F(TerminalConsole, TerminalOutOfLineModeIsPutInLineModeWithEcho) {
  termios t;
  ::tcgetattr(slave_, &t);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  ::tcsetattr(slave_, TCSANOW, &t);
  openConsole(slave_, slave_);
  ::tcgetattr(slave_, &t);
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_iflag & ICRNL);
}

// ---- the terminal's mode across a whole run ---------------------------------

// The mode the terminal of p has now, read through its slave side by name.
termios modeOf(const PtyProcess& p) {
  termios t{};
  int slave = ::open(::ptsname(p.masterFd()), O_RDWR | O_NOCTTY);
  ::tcgetattr(slave, &t);
  ::close(slave);
  return t;
}

TEST(TerminalMode, RawTerminalGetsLineModeForTheRunAndBackAtTheEnd) {
  TempDir dir;
  PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=r ?|i"}, .echo = false, .canonical = false},
               KORAP_CONSOLE_PROBE);
  ASSERT_TRUE(p.waitFor("?\r\n"));
  termios during = modeOf(p);
  EXPECT_TRUE(during.c_lflag & ICANON);
  EXPECT_TRUE(during.c_lflag & ECHO);
  p.type("1");
  p.type("2\r");  // one line, though typed in two goes
  EXPECT_EQ(p.wait(), 0);
  EXPECT_EQ(p.screen(), "?\r\n12\ni=12\r\n");  // echoed by the terminal
  termios after = modeOf(p);
  EXPECT_FALSE(after.c_lflag & ICANON);
  EXPECT_FALSE(after.c_lflag & ECHO);
}

TEST(TerminalMode, ModeIsGivenBackAfterAFailureAndAnInterrupt) {
  for (const char* keys : {"abc\r", "\x03"}) {
    TempDir dir;
    PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=r ?|i"}, .echo = false, .canonical = false},
                 KORAP_CONSOLE_PROBE);
    ASSERT_TRUE(p.waitFor("?\r\n"));
    p.type(keys);
    EXPECT_EQ(p.wait(), keys[0] == 'a' ? 1 : 128 + SIGINT);
    termios after = modeOf(p);
    EXPECT_FALSE(after.c_lflag & ICANON) << keys;
    EXPECT_FALSE(after.c_lflag & ECHO) << keys;
  }
}

TEST(TerminalMode, LineModeTerminalIsLeftAlone) {
  TempDir dir;
  PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=r ?|i"}}, KORAP_CONSOLE_PROBE);
  ASSERT_TRUE(p.waitFor("?\r\n"));
  p.typeLine("5");
  EXPECT_EQ(p.wait(), 0);
  termios after = modeOf(p);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
}

}  // namespace
}  // namespace korap::test
