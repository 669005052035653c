// SPDX-License-Identifier: MIT
// Failure reports byte for byte with their exit statuses, from a whole process
// (the console probe): one bad token per failure number of the keyboard reads
// (a file's or a pipe's line named where one holds the bad value),
// the floating-point failures, only the first of two failures reported, and on
// a terminal the report in its place among what the screen showed before.
#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "child_process.h"
#include "pty_process.h"

namespace korap::test {
namespace {

std::string probe() { return KORAP_CONSOLE_PROBE; }

ChildResult runProbe(const std::string& steps, const std::string& input, ChildOptions options = {}) {
  TempDir dir;
  options.env.push_back("PROBE_STEPS=" + steps);
  return runProgram(probe(), input, dir.path(), options);
}

std::string ioReport(int number, const std::string& text) {
  return "\r\nrun-time error F" + std::to_string(number) + ": READ(CON)\r\n- " + text + "\r\n";
}

TEST(FailureReport, OneBadKeyboardValuePerFailureNumber) {
  struct Case {
    const char* steps;
    const char* input;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"r ----->|i", "2147483648\n", IO_INTEGER_OVERFLOW, "numero intero fuori dai limiti (riga 1)"},
      {"r ----->|i", "abc\n", IO_INTEGER_SYNTAX, "carattere non valido in un numero intero (riga 1)"},
      {"r ---->|d", "..\n", IO_REAL_SECOND_POINT, "secondo punto decimale in un numero reale (riga 1)"},
      {"r ---->|d", "abc\n", IO_REAL_SYNTAX, "carattere non valido in un numero reale (riga 1)"},
      {"r ---->|d", "1e999\n", IO_REAL_OVERFLOW, "numero reale troppo grande (riga 1)"},
      {"r ---->|d", "1/0\n", IO_FRACTION_ZERO_DENOMINATOR, "denominatore nullo in una frazione (riga 1)"},
      {"r ---->|d", "\n \n\t\n\r\nuno\n", IO_REAL_SYNTAX, "carattere non valido in un numero reale (riga 5)"},
      {"r ---->|d", "\n\n\n\n-1/0,0\n", IO_FRACTION_ZERO_DENOMINATOR, "denominatore nullo in una frazione (riga 5)"},
      {"r ----->|i", "1#2#3\n", IO_BASE_SECOND_HASH, "secondo '#' in un numero con base (riga 1)"},
      {"r ----->|i", "40#1\n", IO_BASE_RANGE, "base fuori dai limiti 2-36 (riga 1)"},
      {"r ----->|D|i", "3\n", IO_KEYBOARD_FAILED, "lettura dalla tastiera non riuscita"},
      {"r ----->|i", "", IO_END_OF_INPUT, "fine dei dati in ingresso"},
      {"r ---->|d", "\x1a\r\n", IO_END_OF_INPUT, "fine dei dati in ingresso"},
      {"r ----->|i", "0*7\n", IO_REPEAT_ZERO, "fattore di ripetizione nullo (riga 1)"},
      {"r ----->|i", "2*3*4\n", IO_REPEAT_TWICE, "due fattori di ripetizione (riga 1)"},
      {"r ---->|d", "'1.5'\n", IO_QUOTED_FOR_NUMBER, "testo o coppia tra parentesi al posto di un numero (riga 1)"},
  };
  for (const Case& c : cases) {
    ChildResult r = runProbe(c.steps, c.input);
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_EQ(r.err, ioReport(c.number, c.text)) << c.input;
    // The prompt, then the line end that closeConsole still owes it: with
    // input redirected no read ends the prompt's line.
    std::string prompt = std::string(c.steps).substr(2, std::string(c.steps).find('|') - 2);
    EXPECT_EQ(r.out, prompt + "\r\n") << c.input;
  }
}

TEST(FailureReport, FloatingPointFailures) {
  struct Case {
    int n;
    const char* text;
  };
  const Case cases[] = {{MATH_INVALID, "invalid"}, {MATH_DIVIDE_BY_ZERO, "divide by 0"}, {MATH_OVERFLOW, "overflow"}};
  for (const Case& c : cases) {
    ChildResult r = runProbe("r DET|m" + std::to_string(c.n), "");
    EXPECT_EQ(r.status, 128 + c.n);
    EXPECT_EQ(r.err, "\r\nrun-time error M610" + std::to_string(c.n) + ": MATH\r\n- floating-point error: " +
                         c.text + "\r\n");
    EXPECT_EQ(r.out, "DET\r\n");
  }
}

TEST(FailureReport, NoLineOpenNoLineEndAfterTheReport) {
  ChildResult r = runProbe("i", "abc\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

TEST(FailureReport, OnlyTheFirstFailureIsReported) {
  ChildResult r = runProbe("r ----->|E|i", "abc\n");  // an end step fails once more
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, ioReport(IO_INTEGER_SYNTAX, "carattere non valido in un numero intero (riga 1)"));
  EXPECT_EQ(r.out, "----->\r\n");
}

TEST(FailureReport, NormalEndIsStatusZeroWithTheLastLineEnded) {
  ChildResult r = runProbe("r ----->|i|r ---->|d", "3\n-2.5\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "----->\r\ni=3\r\n---->\r\nd=-2.5\r\n");
}

// A standard output that refuses the screen (a reader gone, a full device)
// does not kill the program with SIGPIPE or pass for written: the run goes on
// to its end and fails there with 6505 on WRITE(CON). A closed one is held on
// the null device, which takes everything.
TEST(FailureReport, StandardOutputThatCannotBeWrittenFailsTheEnd) {
  const std::string screenFailed = "\r\nrun-time error F6505: WRITE(CON)\r\n- scrittura sullo schermo non riuscita\r\n";
  ChildOptions brokenPipe;
  brokenPipe.stdoutBrokenPipe = true;
  ChildResult r = runProbe("r ----->|i|r after", "3\n", brokenPipe);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, screenFailed);
  ChildOptions full;
  full.stdoutFile = "/dev/full";
  r = runProbe("r ----->|i|r after", "3\n", full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, screenFailed);
  ChildOptions closed;
  closed.closeStdout = true;
  r = runProbe("r ----->|i|r after", "3\n", closed);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A failure after the screen was lost is the one reported: it is what ended
// the run.
TEST(FailureReport, LaterFailureIsReportedAfterTheScreenWasLost) {
  ChildOptions full;
  full.stdoutFile = "/dev/full";
  ChildResult r = runProbe("r ----->|i|i", "3\n", full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error F6501: READ(CON)\r\n- fine dei dati in ingresso\r\n");
}

// The console's statements are noted without their unit's name being copied:
// whichever kind of statement was noted last names the unit of the report.
TEST(FailureReport, TheStatementNotedLastNamesTheUnit) {
  struct Case {
    void (*notes)();
    const char* named;
  };
  const Case cases[] = {
      {[] {
         noteIoStatement(IoStatement::WRITE, "matrice.dae");
         noteConsoleStatement(IoStatement::WRITE);
       },
       "F6422: WRITE\\(CON\\)"},
      {[] {
         noteConsoleStatement(IoStatement::READ);
         noteIoStatement(IoStatement::CLOSE, "matrice.tri");
       },
       "F6422: CLOSE\\(matrice.tri\\)"},
      {[] {
         noteIoStatement(IoStatement::OPEN, "a-much-longer-name.txt");
         noteConsoleStatement(IoStatement::READ);
         noteIoStatement(IoStatement::WRITE, "b");
       },
       "F6422: WRITE\\(b\\)\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          c.notes();
          failIo(IO_DISK_FULL);
        },
        ::testing::ExitedWithCode(1), c.named);
  }
}

// ---- on a terminal: the report in its place -------------------------------

TEST(FailureReportOnTerminal, ReportFollowsTheEchoOfTheBadLine) {
  TempDir dir;
  PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=r ----->|i"}}, probe());
  ASSERT_TRUE(p.waitFor("----->\r\n"));  // the read ended the prompt's line
  p.typeLine("abc");
  EXPECT_EQ(p.wait(), 1);
  // The typed Enter ended the line, so closeConsole owes nothing.
  EXPECT_EQ(p.screen(), "----->\r\nabc\n" + ioReport(IO_INTEGER_SYNTAX, "carattere non valido in un numero intero"));
}

TEST(FailureReportOnTerminal, EverythingShownBeforeStandsBeforeTheReport) {
  TempDir dir;
  PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=r ----->|i|r result|m4"}}, probe());
  ASSERT_TRUE(p.waitFor("----->\r\n"));
  p.typeLine("3");
  EXPECT_EQ(p.wait(), 132);
  EXPECT_EQ(p.screen(),
            "----->\r\n3\ni=3\r\nresult\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n\r\n");
}

TEST(FailureReportOnTerminal, CtrlZAndEnterAtTheFirstRead) {
  TempDir dir;
  PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=r ----->|i"}}, probe());
  ASSERT_TRUE(p.waitFor("----->\r\n"));
  p.type("\x16\x1a\r");  // Ctrl-V quotes Ctrl-Z, which would suspend the job
  EXPECT_EQ(p.wait(), 1);
  // Between them the terminal's echo of the quoted control; the line still
  // counts as open, so closeConsole sends one more line end after the report.
  std::string report = ioReport(IO_END_OF_INPUT, "fine dei dati in ingresso") + "\r\n";
  const std::string& screen = p.screen();
  EXPECT_EQ(screen.substr(0, 8), "----->\r\n");
  ASSERT_GE(screen.size(), report.size());
  EXPECT_EQ(screen.substr(screen.size() - report.size()), report);
}

TEST(FailureReportOnTerminal, LineOver132BytesIs6407) {
  TempDir dir;
  PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=i"}, .stderrApart = true}, probe());
  p.typeLine(std::string(140, '7'));
  EXPECT_EQ(p.wait(), 1);
  EXPECT_EQ(p.err(), ioReport(IO_LINE_TOO_LONG, "riga troppo lunga"));
}

TEST(FailureReportOnTerminal, CtrlDIsTheEndOfInput) {
  TempDir dir;
  PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=i"}, .stderrApart = true}, probe());
  p.type("\x04");
  EXPECT_EQ(p.wait(), 1);
  EXPECT_EQ(p.err(), ioReport(IO_END_OF_INPUT, "fine dei dati in ingresso"));
}

}  // namespace
}  // namespace korap::test
