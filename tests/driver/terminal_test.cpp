// SPDX-License-Identifier: MIT
// The program on a real terminal. First the instrument: the 80 × 25 screen
// model that shows what a stream leaves on the glass. Then whole runs on a
// pseudo-terminal, typed line by line and compared byte for byte with what
// the terminal must receive (the program's bytes and the terminal's echo);
// the screens they leave, in the model and in tmux, a real terminal emulator.
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/failure.h"
#include "child_process.h"
#include "expected_output.h"
#include "pty_process.h"
#include "screen_model.h"

namespace korap::test {
namespace {

using namespace std::string_view_literals;

TEST(ScreenModel, FullWidthLineDoesNotWrapButOneMoreCharacterDoes) {
  ScreenModel s;
  s.feed(std::string(80, 'x') + "\r\n" + "next");
  EXPECT_EQ(s.wraps(), 0);
  EXPECT_EQ(s.line(0), std::string(80, 'x'));
  EXPECT_EQ(s.line(1), "next");
  ScreenModel t;
  t.feed(std::string(81, 'y') + "\r\n");
  EXPECT_EQ(t.wraps(), 1);
  EXPECT_EQ(t.line(1), "y");
  EXPECT_EQ(t.widestLine(), 80);
}

TEST(ScreenModel, LinesBeyondTheLastRowScrollOffTheTop) {
  ScreenModel s;
  for (int k = 1; k <= 30; ++k) {
    std::string line = "L";  // built in steps: GCC 12 warns wrongly on "L" + to_string(k)
    line += std::to_string(k);
    line += "\r\n";
    s.feed(line);
  }
  EXPECT_EQ(s.scrolled(), 6);
  EXPECT_EQ(s.line(0), "L7");
  EXPECT_EQ(s.line(23), "L30");
  EXPECT_EQ(s.line(24), "");
  EXPECT_EQ(s.cursorRow(), 24);
  EXPECT_EQ(s.allLines().front(), "L1");
}

TEST(ScreenModel, ControlsMoveTheCursorAsOnATeletype) {
  struct Case {
    std::string_view stream;
    std::string_view top;  // row 0 afterwards
    int row, column;
  };
  const Case cases[] = {
      {"abc\rX"sv, "Xbc", 0, 1},            // CR: back to column 1, overprint
      {"abc\b\bX"sv, "aXc", 0, 2},          // BS
      {"\b\bab"sv, "ab", 0, 2},             // BS stops at the left edge
      {"ab\ncd"sv, "ab", 1, 4},             // LF alone keeps the column
      {"ab\r\n\f\b \r"sv, "ab", 2, 0},      // the new-page bytes: FF moves down like LF
      {"a\tb"sv, "a       b", 0, 9},        // TAB to the next multiple of 8
      {"\a\0z"sv, "z", 0, 1},               // BEL and NUL leave nothing
  };
  for (const Case& c : cases) {
    ScreenModel s;
    s.feed(c.stream);
    EXPECT_EQ(s.line(0), c.top) << c.stream;
    EXPECT_EQ(s.cursorRow(), c.row) << c.stream;
    EXPECT_EQ(s.cursorColumn(), c.column) << c.stream;
    EXPECT_EQ(s.strayBytes(), 0) << c.stream;
  }
}

TEST(ScreenModel, Utf8GlyphTakesOneCellAndUnknownControlsAreCounted) {
  ScreenModel s;
  s.feed("\u250C\u2500\u2510 \u00AA\u2264", ScreenModel::Encoding::UTF8);
  EXPECT_EQ(s.line(0), "\u250C\u2500\u2510 \u00AA\u2264");
  EXPECT_EQ(s.cursorColumn(), 6);
  ScreenModel raw;
  raw.feed("\xDA\xC4\xBF");
  EXPECT_EQ(raw.cursorColumn(), 3);
  EXPECT_EQ(raw.line(0), "\xDA\xC4\xBF");
  ScreenModel e;
  e.feed("\x1b[2J\xE2\x94", ScreenModel::Encoding::UTF8);  // an escape, a cut character
  EXPECT_EQ(e.strayBytes(), 3);  // ESC, and each byte of the cut character
}


// ---- what a terminal receives --------------------------------------------------

// The stream a terminal receives from one run, built from the channel's rules:
// a record's line end is owed until whatever comes next; a read first ends an
// open line, then the terminal echoes the typed line and its Enter (LF, with
// output processing off), which ends the line; the pause ends an open line,
// shows its message with CR LF, and leaves the line open after the answer.
struct TerminalStream {
  std::string bytes;
  bool open = false;

  void record(const std::string& shown) {
    if (open) bytes += CRLF;
    bytes += shown;
    open = true;
  }
  void records(const Lines& shown) {
    for (const auto& s : shown) record(s);
  }
  void read(const std::string& typed) {
    breakLine();
    bytes += typed + "\n";
    open = false;
  }
  // A value ended with Ctrl-D instead of Enter: the terminal echoes no line
  // end, so the program moves to a new line itself.
  void readEndedByCtrlD(const std::string& typed) {
    breakLine();
    bytes += typed + CRLF;
    open = false;
  }
  void pause(const std::string& typed) {
    breakLine();
    bytes += "Premere INVIO\r\n" + typed + "\n";
  }
  void breakLine() {
    if (open) bytes += CRLF;
  }
  void failure(int number) {  // standard error shares the terminal
    bytes += "\r\nrun-time error F" + std::to_string(number) + ": READ(CON)\r\n- " +
             std::string(ioFailureText(number)) + "\r\n";
  }
  void end() { breakLine(); }
};

// The worked run: order 2, then 1, 3, 2, 4, column by column.
const Lines WORKED_ROWS = {"  .1E+01   .2E+01", "  .3E+01   .4E+01"};
const Lines WORKED_TRIANGLE = {" -.5E+00", "  .3E+01   .4E+01"};
const std::string WORKED_DET = "      -2.000000000000000";
const std::string WORKED_TOL = "  4.336808689942018E-019";

// The terminal's stream up to the pause, for the worked run; the element read
// ctrlDAt (from 0), if any, is ended with Ctrl-D instead of Enter.
TerminalStream workedRunToPause(int ctrlDAt = -1) {
  TerminalStream t;
  t.records(titleLines());
  t.records(orderLines());
  t.read("2");
  const char* typed[] = {"1", "3", "2", "4"};
  Lines entry = entryLines(2);
  int k = 0;
  for (const auto& line : entry) {
    t.record(line);
    if (line != "---->") continue;
    if (k == ctrlDAt) t.readEndedByCtrlD(typed[k]);
    else t.read(typed[k]);
    ++k;
  }
  Lines echo = echoInputLines(2, WORKED_ROWS);
  echo.resize(echo.size() - 2);  // the pause's message and answer come from the pause itself
  t.records(echo);
  return t;
}

void finishWorkedRun(TerminalStream& t) {
  t.records(echoTriangleLines(2, WORKED_TRIANGLE));
  t.records(resultBoxLines(WORKED_DET, WORKED_TOL, false));
  t.end();
}

// Code page 437 bytes in UTF-8, by the C library's own converter.
std::string utf8FromCp437(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out(bytes.size() * 3, '\0');
  char* ip = const_cast<char*>(bytes.data());
  char* op = out.data();
  size_t il = bytes.size(), ol = out.size();
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "";
  out.resize(out.size() - ol);
  return out;
}

bool utf8LocaleInstalled() {
  locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (l == nullptr) return false;
  freelocale(l);
  return true;
}

// Readable bytes for a failure message: where two streams part, and around it.
std::string whereTheyDiffer(const std::string& want, const std::string& got) {
  size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  auto show = [&](const std::string& s) {
    std::string r;
    size_t from = at > 40 ? at - 40 : 0;
    for (size_t k = from; k < s.size() && k < at + 40; ++k) {
      unsigned char c = static_cast<unsigned char>(s[k]);
      char buf[8];
      if (c >= 0x20 && c < 0x7F) r += static_cast<char>(c);
      else {
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        r += buf;
      }
    }
    return r;
  };
  return "first difference at byte " + std::to_string(at) + "\n  want: " + show(want) + "\n  got:  " + show(got);
}

#define EXPECT_SAME_STREAM(want, got) EXPECT_TRUE((want) == (got)) << whereTheyDiffer((want), (got))

// Types each answer once the stream shows what the program writes just before
// that read (the prompt and the line end the read sends), so the echo lands
// where a user's typing would.
struct Answer {
  std::string after;
  std::string typed;
};

void typeAnswers(PtyProcess& p, const std::vector<Answer>& answers) {
  for (const Answer& a : answers) {
    ASSERT_TRUE(p.waitFor(a.after)) << "no \"" << a.after << "\" before typing \"" << a.typed << "\"";
    p.typeLine(a.typed);
  }
}

const std::vector<Answer> WORKED_ANSWERS = {{"----->\r\n", "2"}, {"---->\r\n", "1"}, {"---->\r\n", "3"},
                                            {"---->\r\n", "2"}, {"---->\r\n", "4"}};

// Types the worked run on the terminal, answers the pause and waits for the
// normal end.
void typeWorkedRun(PtyProcess& p, const std::string& pauseAnswer) {
  ASSERT_NO_FATAL_FAILURE(typeAnswers(p, WORKED_ANSWERS));
  ASSERT_TRUE(p.waitFor("Premere INVIO\r\n"));
  p.typeLine(pauseAnswer);
  EXPECT_EQ(p.wait(), 0) << pauseAnswer;
}

// The terminal's whole stream of the worked run, with what a command typed at
// the pause writes between the answer and what follows.
std::string workedRunStream(const std::string& pauseAnswer, const std::string& commandOutput = "") {
  TerminalStream t = workedRunToPause();
  t.pause(pauseAnswer);
  t.bytes += commandOutput;
  finishWorkedRun(t);
  return t.bytes;
}

// ---- whole runs on a pseudo-terminal --------------------------------------------

class TerminalRun : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(TerminalRun, WorkedRunTypedLineByLineGivesTheExactScreenStream) {
  PtyProcess p(dir.path());
  ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, ""));
  EXPECT_SAME_STREAM(workedRunStream(""), p.screen());
  // The same rules spelled out where reads and the pause meet the records:
  // each read's CR LF, the echo with its LF, then text with nothing before it.
  EXPECT_NE(p.screen().find("\r\n----->\r\n2\n     \r\nDigitare gli elementi della          1\xA6  colonna"
                            "\r\na11,a21,......\r\npremere 'invio' dopo ogni valore\r\n---->\r\n1\n---->\r\n3\n"
                            "     \r\nDigitare gli elementi della          2\xA6  colonna"),
            std::string::npos);
  EXPECT_NE(p.screen().find("  .3E+01   .4E+01\r\n    \r\n       \r\n       \r\n       \r\n"
                            "Premere INVIO\r\n\n" + repeat(CRLF, 26 + 1) +  // 26 empty records, then the title's own
                            "          MATRICE TRIANGOLARIZZATA"),
            std::string::npos);
  EXPECT_EQ(readFile(dir.file("matrice.dae")).size(), 415u);
  EXPECT_EQ(readFile(dir.file("matrice.tri")).size(), 598u);
}

// Answers at the pause that are not a plain Enter: blanks and tabs count as
// Enter; a command runs, its output stands between the answer and what follows,
// and the run goes on without asking again.
TEST_F(TerminalRun, PauseAnswersOtherThanEnter) {
  struct Case {
    const char* answer;
    const char* commandOutput;
  };
  const Case cases[] = {
      {"   \t ", ""},
      {"echo comando-eseguito", "comando-eseguito\n"},
  };
  for (const Case& c : cases) {
    TempDir run;
    PtyOptions o;
    o.env = {"SHELL=/bin/sh"};
    PtyProcess p(run.path(), o);
    ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, c.answer));
    EXPECT_SAME_STREAM(workedRunStream(c.answer, c.commandOutput), p.screen());
  }
}

// Ctrl-D at the start of a line ends the input: at the order and at an element.
TEST_F(TerminalRun, CtrlDAtAReadEndsTheRunWith6501) {
  for (int reads : {0, 2}) {
    TempDir d;
    PtyProcess p(d.path());
    std::vector<Answer> before(WORKED_ANSWERS.begin(), WORKED_ANSWERS.begin() + reads);
    ASSERT_NO_FATAL_FAILURE(typeAnswers(p, before));
    ASSERT_TRUE(p.waitFor(reads == 0 ? "----->\r\n" : "---->\r\n"));
    p.type("\x04");
    EXPECT_EQ(p.wait(), 1) << reads;
    TerminalStream want;
    want.records(titleLines());
    want.records(orderLines());
    if (reads == 2) {
      want.read("2");
      Lines entry = entryLines(2);
      entry.resize(6);  // the first column's header and its two prompts
      want.records({entry[0], entry[1], entry[2], entry[3], entry[4]});
      want.read("1");
      want.record(entry[5]);
    }
    want.breakLine();  // the read's own line end, then nothing is echoed for Ctrl-D
    want.failure(IO_END_OF_INPUT);
    want.end();
    EXPECT_SAME_STREAM(want.bytes, p.screen());
    EXPECT_FALSE(fileExists(d.file("matrice.dae")));
  }
}

// The keyboard line holds 132 bytes with its line end: 131 typed characters
// and Enter are a line, 132 are one too many, for the order as for an element
// (whose read may take a line in place, but never a longer one).
TEST_F(TerminalRun, TypedLineOver132BytesIs6407AndOneLessIsRead) {
  struct Case {
    const char* what;
    bool atElement;  // the long line answers the element's prompt, after the order 1
  };
  for (const Case& c : {Case{"order", false}, Case{"element", true}}) {
    SCOPED_TRACE(c.what);
    // The order 1 after zeros; the element 5 after blanks, since an element's
    // own text may not pass 100 characters (F6103)
    std::string fits = c.atElement ? std::string(130, ' ') + "5" : std::string(130, '0') + "1";
    std::string over = fits.substr(0, 1) + fits;
    std::vector<Answer> before;
    if (c.atElement) before.push_back({"----->\r\n", "1"});
    {
      TempDir d;
      PtyProcess p(d.path());
      std::vector<Answer> answers = before;
      answers.push_back({c.atElement ? "---->\r\n" : "----->\r\n", fits});
      if (!c.atElement) answers.push_back({"---->\r\n", "5"});
      ASSERT_NO_FATAL_FAILURE(typeAnswers(p, answers));
      ASSERT_TRUE(p.waitFor("Premere INVIO\r\n"));
      p.typeLine("");
      EXPECT_EQ(p.wait(), 0);
      EXPECT_NE(p.screen().find(" MATRICE DA ELABORARE            1         x          1"), std::string::npos);
      EXPECT_NE(p.screen().find("\r\n  .5E+01\r\n"), std::string::npos);
    }
    TempDir d;
    PtyProcess p(d.path());
    std::vector<Answer> answers = before;
    answers.push_back({c.atElement ? "---->\r\n" : "----->\r\n", over});
    ASSERT_NO_FATAL_FAILURE(typeAnswers(p, answers));
    EXPECT_EQ(p.wait(), 1);
    TerminalStream want;
    want.records(titleLines());
    want.records(orderLines());
    if (c.atElement) {
      want.read("1");
      Lines entry = entryLines(1);  // the column's header and its one prompt
      want.records({entry[0], entry[1], entry[2], entry[3]});
      want.record(entry[4]);
    }
    want.breakLine();
    want.bytes += over + "\n";  // the terminal echoes the whole line as it is typed
    want.failure(IO_LINE_TOO_LONG);
    want.end();
    EXPECT_SAME_STREAM(want.bytes, p.screen());
    EXPECT_FALSE(fileExists(d.file("matrice.dae")));
  }
}

// Under a UTF-8 locale the terminal is sent each byte's glyph in UTF-8; under
// the C locale the same run shows the program's own bytes.
TEST_F(TerminalRun, GlyphsInUtf8UnderAUtf8LocaleAndRawBytesUnderC) {
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  if (utf8FromCp437("\xC4").empty()) GTEST_SKIP() << "no CP437 converter in this C library";
  const std::string raw = workedRunStream("");
  std::string utf8 = utf8FromCp437(raw);
  ASSERT_FALSE(utf8.empty());
  ASSERT_NE(utf8, raw);
  struct Case {
    std::vector<std::string> env;
    const std::string* want;
  };
  const Case cases[] = {{{"LC_ALL=C.UTF-8"}, &utf8},
                        {{"LC_ALL", "LANG=C.UTF-8"}, &utf8},
                        {{"LC_ALL=C"}, &raw},
                        {{"LC_ALL=C", "LANG=C.UTF-8"}, &raw}};
  for (const Case& c : cases) {
    TempDir d;
    PtyOptions o;
    o.env = c.env;
    PtyProcess p(d.path(), o);
    ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, ""));
    EXPECT_SAME_STREAM(*c.want, p.screen()) << c.env.back();
    // The reports never pass through the terminal's character set.
    EXPECT_EQ(readFile(d.file("matrice.dae")).find("\xE2\x94"), std::string::npos);
    EXPECT_NE(readFile(d.file("matrice.dae")).find("\xC4\xC5"), std::string::npos);
  }
}

// Standard output that is not a terminal keeps the program's bytes, whatever
// the locale: a transcript is the same under C and under UTF-8.
TEST_F(TerminalRun, RedirectedOutputKeepsTheBytesUnderAUtf8Locale) {
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  ChildOptions utf8;
  utf8.env = {"LC_ALL=C.UTF-8"};
  ChildResult a = runKorap("2\n1\n3\n2\n4\n\n", dir.path());
  TempDir d;
  ChildResult b = runKorap("2\n1\n3\n2\n4\n\n", d.path(), utf8);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 0);
  EXPECT_SAME_STREAM(a.out, b.out);
  EXPECT_NE(b.out.find("\xDA\xC4\xC4"), std::string::npos);
}

// A terminal the program finds without line mode and echo is put in that mode
// for the run, so the user sees the same screen, and is given back as it was.
TEST_F(TerminalRun, RawTerminalIsPutInLineModeWithEchoAndRestored) {
  PtyOptions o;
  o.echo = false;
  o.canonical = false;
  PtyProcess p(dir.path(), o);
  ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, ""));
  EXPECT_SAME_STREAM(workedRunStream(""), p.screen());
  termios after{};
  ASSERT_EQ(tcgetattr(p.masterFd(), &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), 0u);  // as the run found it
}

// ---- a terminal as other programs and hurried users leave it ----------------------

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A terminal left fully raw by another program (no line mode, no echo, no CR
// to NL, no keyboard signals, no output processing) gets for the run all that
// the screens assume, so Ctrl-C interrupts and each prompt starts in column 1,
// and gets back exactly the mode it had, at every end of the run.
TEST_F(TerminalRun, TerminalLeftRawIsFullySetForTheRunAndGivenBackExactly) {
  enum class End { NORMAL, FAILURE, CTRL_C, SIGTERM_SENT };
  struct Case {
    const char* what;
    End end;
    int status;
  } cases[] = {
      {"normal end", End::NORMAL, 0},
      {"failure", End::FAILURE, 1},
      {"Ctrl-C", End::CTRL_C, 128 + SIGINT},
      {"SIGTERM", End::SIGTERM_SENT, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    PtyOptions o;
    o.echo = false;
    o.canonical = false;
    o.signals = false;
    o.crToNl = false;
    PtyProcess p(d.path(), o);
    ASSERT_TRUE(p.waitFor("----->\r\n"));
    termios during = p.mode();
    EXPECT_TRUE(during.c_lflag & ICANON);
    EXPECT_TRUE(during.c_lflag & ECHO);
    EXPECT_TRUE(during.c_lflag & ISIG);
    EXPECT_TRUE(during.c_iflag & ICRNL);
    EXPECT_TRUE(during.c_oflag & OPOST);
    EXPECT_TRUE(during.c_oflag & ONLCR);
    switch (c.end) {
      case End::NORMAL: {
        p.typeLine("2");
        ASSERT_NO_FATAL_FAILURE(typeAnswers(p, {WORKED_ANSWERS.begin() + 1, WORKED_ANSWERS.end()}));
        ASSERT_TRUE(p.waitFor("Premere INVIO\r\n"));
        p.typeLine("");
        break;
      }
      case End::FAILURE: p.typeLine("abc"); break;
      case End::CTRL_C: p.type("\x03"); break;
      case End::SIGTERM_SENT: p.signal(SIGTERM); break;
    }
    EXPECT_EQ(p.wait(), c.status);
    if (c.end == End::NORMAL) {
      EXPECT_SAME_STREAM(workedRunStream(""), p.screen());
      // The user's Enter is echoed as CR LF, so the next prompt starts in column 1.
      EXPECT_NE(p.rawScreen().find("\r\n2\r\n"), std::string::npos);
    }
    EXPECT_TRUE(sameMode(p.mode(), p.startMode())) << "the terminal's mode is not the one the run found";
  }
}

// Standard input left non-blocking by another program: a read waits for the
// user's line as a blocking one does, on a terminal and on a pipe.
TEST_F(TerminalRun, NonBlockingInputIsWaitedFor) {
  {
    PtyOptions o;
    o.nonBlocking = true;
    PtyProcess p(dir.path(), o);
    ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, ""));
    EXPECT_SAME_STREAM(workedRunStream(""), p.screen());
  }
  const std::string input = "2\n1\n3\n2\n4\n\n";
  TempDir clean, late;
  ChildResult want = runKorap(input, clean.path());
  ChildOptions o;
  o.nonBlockingStdin = true;
  o.inputDelayMs = 300;  // the program reaches its first read long before the input comes
  ChildResult got = runKorap(input, late.path(), o);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
  EXPECT_SAME_STREAM(want.out, got.out);
  EXPECT_EQ(readFile(late.file("matrice.tri")), readFile(clean.file("matrice.tri")));
}

// Text typed or pasted ahead is meant for the program's reads, never for the
// command interpreter: a paste with one value too many does not run that value
// at the pause, and what a failing value leaves unread is not left for the
// user's shell.
TEST_F(TerminalRun, TypedAheadTextIsNeitherRunAtThePauseNorLeftForTheShell) {
  {
    PtyOptions o;
    o.env = {"SHELL=/bin/sh"};
    PtyProcess p(dir.path(), o);
    ASSERT_NO_FATAL_FAILURE(typeAnswers(p, {WORKED_ANSWERS.begin(), WORKED_ANSWERS.end() - 1}));
    ASSERT_TRUE(p.waitFor("---->\r\n"));
    p.paste("4\rtouch gia-digitato\r");  // the last value and one line more, in one paste
    ASSERT_TRUE(p.waitFor("Premere INVIO\r\n"));
    p.typeLine("");
    EXPECT_EQ(p.wait(), 0);
    EXPECT_FALSE(fileExists(dir.file("gia-digitato"))) << "the pasted line was run at the pause";
    EXPECT_EQ(readFile(dir.file("matrice.dae")).size(), 415u);
  }
  TempDir d;
  PtyProcess p(d.path());
  ASSERT_TRUE(p.waitFor("----->\r\n"));
  p.paste("abc\rtouch per-la-shell\r");
  EXPECT_EQ(p.wait(), 1);
  EXPECT_EQ(p.pendingInput(), "") << "left on the terminal for the shell";
}

// The pause runs a command with SHELL only when it names an executable file by
// an absolute path; any other value runs it with /bin/sh, never a program of
// that name found in the current directory.
TEST_F(TerminalRun, PauseUsesOnlyAnAbsoluteShellElseBinSh) {
  const char* values[] = {"SHELL=sh", "SHELL=bin/sh", "SHELL=", "SHELL", "SHELL=/nonexistent/sh",
                          "SHELL=/etc/hostname", "SHELL=/bin/sh"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    TempDir d;
    const std::string planted = "#!/bin/sh\ntouch sbagliato\n";
    writeFile(d.file("sh"), planted);
    ::mkdir(d.file("bin").c_str(), 0755);
    writeFile(d.file("bin/sh"), planted);
    ::chmod(d.file("sh").c_str(), 0755);
    ::chmod(d.file("bin/sh").c_str(), 0755);
    PtyOptions o;
    o.env = {value};
    PtyProcess p(d.path(), o);
    ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, "touch eseguito"));
    EXPECT_TRUE(fileExists(d.file("eseguito")));
    EXPECT_FALSE(fileExists(d.file("sbagliato"))) << "a program from the current directory ran";
  }
}

// A value ended with Ctrl-D instead of Enter leaves the cursor after it; the
// program moves to a new line before the next prompt.
TEST_F(TerminalRun, ValueEndedByCtrlDIsFollowedByANewLine) {
  PtyProcess p(dir.path());
  ASSERT_NO_FATAL_FAILURE(typeAnswers(p, {WORKED_ANSWERS.begin(), WORKED_ANSWERS.begin() + 2}));
  ASSERT_TRUE(p.waitFor("---->\r\n"));
  p.type("3\x04");
  ASSERT_NO_FATAL_FAILURE(typeAnswers(p, {WORKED_ANSWERS.begin() + 3, WORKED_ANSWERS.end()}));
  ASSERT_TRUE(p.waitFor("Premere INVIO\r\n"));
  p.typeLine("");
  EXPECT_EQ(p.wait(), 0);
  TerminalStream t = workedRunToPause(1);
  t.pause("");
  finishWorkedRun(t);
  EXPECT_SAME_STREAM(t.bytes, p.screen());
}

// A pause answer too long to be run whole is not run, and the user is told so.
TEST_F(TerminalRun, OverLongPauseAnswerIsAnsweredOnTheScreen) {
  const std::string answer = "touch " + std::string(200, 'x');
  PtyOptions o;
  o.env = {"SHELL=/bin/sh"};
  PtyProcess p(dir.path(), o);
  ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, answer));
  EXPECT_SAME_STREAM(workedRunStream(answer, "comando troppo lungo (oltre 128 caratteri): non eseguito\r\n"),
                     p.screen());
  EXPECT_FALSE(fileExists(dir.file(std::string(200, 'x'))));
}

// An answer with a NUL byte (Ctrl-@) would reach the interpreter cut at the
// NUL, as a command nobody typed: it is not run, and the user is told.
TEST_F(TerminalRun, PauseAnswerWithANulByteIsNotRunCut) {
  PtyOptions o;
  o.env = {"SHELL=/bin/sh"};
  PtyProcess p(dir.path(), o);
  ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, std::string("touch cut\0-here", 15)));
  EXPECT_FALSE(fileExists(dir.file("cut")));
  EXPECT_NE(p.screen().find("\ncomando con un carattere nullo: non eseguito\r\n"), std::string::npos);
}

// A UTF-8 terminal whose locale is named but not installed still gets UTF-8
// glyphs: the decision follows the locale variables' text, the first of LC_ALL,
// LC_CTYPE and LANG that is set.
TEST_F(TerminalRun, Utf8NamedByAnUninstalledLocaleStillGetsGlyphs) {
  const std::string raw = workedRunStream("");
  std::string utf8 = utf8FromCp437(raw);
  if (utf8.empty()) GTEST_SKIP() << "the C library has no code page 437 converter here";
  struct Case {
    std::vector<std::string> env;
    const std::string* want;
  };
  const Case cases[] = {
      {{"LC_ALL", "LANG=xx_XX.UTF-8"}, &utf8},
      {{"LC_ALL=xx_XX.utf8"}, &utf8},
      {{"LC_ALL", "LC_CTYPE=xx_XX.UTF-8", "LANG=C"}, &utf8},
      {{"LC_ALL", "LC_CTYPE=C", "LANG=xx_XX.UTF-8"}, &raw},
      {{"LC_ALL", "LANG=xx_XX.ISO-8859-1"}, &raw},
  };
  for (const Case& c : cases) {
    std::string env;
    for (const auto& e : c.env) env += e + " ";
    SCOPED_TRACE(env);
    TempDir d;
    PtyOptions o;
    o.env = c.env;
    PtyProcess p(d.path(), o);
    ASSERT_NO_FATAL_FAILURE(typeWorkedRun(p, ""));
    EXPECT_SAME_STREAM(*c.want, p.screen());
  }
}

// ---- every screen fits 80 × 25 --------------------------------------------------

// What the glass shows once the stream so far has reached it.
ScreenModel screenOf(const std::string& stream) {
  ScreenModel s;
  s.feed(stream);
  return s;
}

void expectClean(const ScreenModel& s, const char* what) {
  EXPECT_EQ(s.wraps(), 0) << what;
  EXPECT_EQ(s.strayBytes(), 0) << what;
  EXPECT_LE(s.widestLine(), 80) << what;
}

// At the first read the banner stands on the top line and the order prompt
// on the line above the cursor: the three leading spacers have scrolled off.
TEST_F(TerminalRun, TitleScreenAndOrderPromptFillOneScreen) {
  PtyProcess p(dir.path());
  ASSERT_TRUE(p.waitFor("----->\r\n"));
  ScreenModel s = screenOf(p.screen());
  expectClean(s, "title");
  Lines title = titleLines();
  Lines order = orderLines();
  Lines want(title.begin() + 3, title.end());
  want.insert(want.end(), order.begin(), order.end());
  want.push_back("");  // the cursor's line
  for (auto& line : want) line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_EQ(s.lines(), want);
  EXPECT_EQ(s.cursorRow(), 24);
  EXPECT_EQ(s.cursorColumn(), 0);
  EXPECT_EQ(s.scrolled(), 3);
}

// N = 8, the largest order shown: the entered matrix and the pause on one
// screen, then the triangle and the result box on the last one.
TEST_F(TerminalRun, OrderEightEchoAndResultBoxFitTheScreen) {
  PtyOptions o;
  o.outputProcessing = true;  // as a terminal emulator is set up: LF shown as CR LF
  PtyProcess p(dir.path(), o);
  std::vector<Answer> answers = {{"----->\r\r\n", "8"}};
  for (int j = 1; j <= 8; ++j)
    for (int i = 1; i <= 8; ++i) answers.push_back({"---->\r\r\n", i == j ? "2" : "1"});
  ASSERT_NO_FATAL_FAILURE(typeAnswers(p, answers));
  ASSERT_TRUE(p.waitFor("Premere INVIO\r\r\n"));
  {
    ScreenModel s = screenOf(p.screen());
    expectClean(s, "entered matrix");
    Lines want = {"", "", "         MATRICE DA ELABORARE            8         x          8", ""};
    for (int i = 1; i <= 8; ++i) {
      std::string row;
      for (int j = 1; j <= 8; ++j) {
        if (j > 1) row += ' ';
        row += e81(i == j ? 2 : 1);
      }
      EXPECT_EQ(row.size(), 71u);
      want.push_back(row);
      want.push_back("");
    }
    want.insert(want.end(), {"", "", "", "Premere INVIO", ""});
    EXPECT_EQ(s.lines(), want);
  }
  p.typeLine("");
  EXPECT_EQ(p.wait(), 0);
  ScreenModel s = screenOf(p.screen());
  expectClean(s, "result");
  Lines lines = s.lines();
  EXPECT_EQ(lines[3], "          MATRICE TRIANGOLARIZZATA          8         x          8");
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(lines[static_cast<size_t>(3 + 2 * i - 1)], "") << i;
    EXPECT_EQ(lines[static_cast<size_t>(3 + 2 * i)].size(), static_cast<size_t>(9 * i - 1)) << i;
  }
  const std::string pad(16, ' ');
  EXPECT_EQ(lines[20], pad + "\xDA" + std::string(39, '\xC4') + "\xBF");
  EXPECT_EQ(lines[21].substr(0, 31), pad + "\xB3 DETERMINANTE=");
  EXPECT_EQ(lines[21].size(), 57u);
  EXPECT_EQ(lines[21].back(), '\xB3');
  EXPECT_EQ(lines[22], pad + "\xC0" + std::string(39, '\xC4') + "\xD9");
  EXPECT_EQ(lines[23].substr(0, 37), "             Tolleranza di calcolo  =");
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(s.cursorRow(), 24);
}


// ---- the same on a real terminal emulator -----------------------------------------

// A tmux session of 80 × 25 on a private server, running the program under a
// UTF-8 locale in a directory of its own; keys are sent as a user types them,
// the pane's output is piped to a file to wait on, and capture-pane gives the
// screen as the emulator draws it.
class TmuxSession {
 public:
  TmuxSession(const TempDir& dir) : dir_(dir) {
    socket_ = "korap-test-" + std::to_string(getpid());
    writeFile(dir.file("run.sh"),
              "while [ ! -e go ]; do sleep 0.02; done\n"
              "env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 SHELL=/bin/sh " + korapCommandLine() + "\n"
              "echo $? > status\n"
              "sleep 600\n");
    started_ = tmux("new-session -d -s k -x 80 -y 25 -c '" + dir.path() + "' 'sh run.sh'") &&
               tmux("pipe-pane -o -t k 'cat >> " + dir.file("stream.out") + "'");
    writeFile(dir.file("go"), "");
  }
  ~TmuxSession() { tmux("kill-server"); }

  bool started() const { return started_; }

  bool waitFor(const std::string& text) {
    for (int k = 0; k < 1000; ++k) {
      size_t at = readFile(dir_.file("stream.out")).find(text, mark_);
      if (at != std::string::npos) {
        mark_ = at + text.size();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void typeLine(const std::string& line) {
    if (!line.empty()) tmux("send-keys -t k -l '" + line + "'");
    tmux("send-keys -t k Enter");
  }
  // The exit status, once the program has ended; -1 if it does not.
  int status() {
    for (int k = 0; k < 1000; ++k) {
      std::string st = readFile(dir_.file("status"));
      if (!st.empty()) return std::atoi(st.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  Lines screen() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the emulator draw what it read
    Lines lines;
    std::string cmd = "LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " capture-pane -p -t k";
    std::FILE* f = popen(cmd.c_str(), "r");
    if (f == nullptr) return lines;
    std::string all;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
    pclose(f);
    for (size_t from = 0; from < all.size();) {
      size_t nl = all.find('\n', from);
      if (nl == std::string::npos) nl = all.size();
      std::string line = all.substr(from, nl - from);
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
      from = nl + 1;
    }
    return lines;
  }

 private:
  bool tmux(const std::string& args) {
    std::string cmd = "LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f /dev/null " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  const TempDir& dir_;
  std::string socket_;
  size_t mark_ = 0;
  bool started_ = false;
};

Lines trimmed(Lines lines) {
  for (auto& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

Lines inUtf8(const Lines& lines) {
  Lines r;
  for (const auto& line : lines) r.push_back(utf8FromCp437(line));
  return r;
}

// The worked run in tmux: the title screen at the first read, and the last
// screen with the triangle and the framed result, drawn in UTF-8 glyphs.
TEST_F(TerminalRun, WorkedRunInARealTerminalEmulatorShowsTheGlyphs) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  if (utf8FromCp437("\xC4").empty()) GTEST_SKIP() << "no CP437 converter in this C library";
  TmuxSession t(dir);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitFor("----->\r"));  // the pane's terminal adds its own CR before each LF
  Lines title = titleLines();
  Lines first(title.begin() + 3, title.end());
  add(first, orderLines());
  first.push_back("");
  EXPECT_EQ(t.screen(), trimmed(inUtf8(first)));

  t.typeLine("2");
  for (const char* v : {"1", "3", "2", "4"}) {
    ASSERT_TRUE(t.waitFor("---->\r"));
    t.typeLine(v);
  }
  ASSERT_TRUE(t.waitFor("Premere INVIO\r"));
  t.typeLine("");
  EXPECT_EQ(t.status(), 0);
  Lines last(15, "");
  Lines triangle = echoTriangleLines(2, WORKED_TRIANGLE);
  add(last, Lines(triangle.begin() + 26, triangle.end()));  // after the 26 empty records
  add(last, resultBoxLines(WORKED_DET, WORKED_TOL, false));
  last.push_back("");
  EXPECT_EQ(t.screen(), trimmed(inUtf8(last)));
}


// ---- the Windows build on wine's console ----------------------------------------

// Started from a pseudo-terminal, wine gives a Windows program a console of its
// own that it draws on the terminal: the program's UTF-16 glyphs arrive as
// UTF-8 (under a UTF-8 locale), its echo of the line ReadConsoleW reads comes
// back as typed, and wine adds things of its own: "erase to the end of the
// line" before an empty line, cursor hiding and showing around its writes and
// "cursor forward" for blanks it echoes, and its CR LF gets one more CR from
// the terminal's output processing. Those are taken out (the blanks put back); what is left must draw the very lines the native program
// draws on a POSIX terminal for the same run, glyph for glyph, in the same
// order. KORAP_WINDOWS_EXE names the korap.exe to check (scripts/ci/windows_under_wine.sh
// sets it); without it there is nothing to run.
std::string withoutWinesAdditions(std::string s) {
  for (std::string_view added : {"\x1b[?25l"sv, "\x1b[?25h"sv, "\x1b[K"sv})
    for (size_t k = s.find(added); k != std::string::npos; k = s.find(added, k)) s.erase(k, added.size());
  for (size_t k = s.find("\r\r\n"); k != std::string::npos; k = s.find("\r\r\n", k)) s.erase(k, 1);
  // Wine draws blanks of an echoed line as "cursor forward n" over the empty
  // cells, which shows what n blanks show.
  for (size_t k = s.find("\x1b["); k != std::string::npos; k = s.find("\x1b[", k + 1)) {
    size_t end = k + 2;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    if (end < s.size() && s[end] == 'C' && end > k + 2) s.replace(k, end + 1 - k, std::stoul(s.substr(k + 2, end - k - 2)), ' ');
  }
  return s;
}

Lines drawnLines(const std::string& stream) {
  ScreenModel m;
  m.feed(stream, ScreenModel::Encoding::UTF8);
  EXPECT_EQ(m.strayBytes(), 0);  // an escape of wine's left in, or a glyph cut
  Lines all = m.allLines();
  while (!all.empty() && all.back().empty()) all.pop_back();
  return all;
}

// korap.exe under scripts/lib/wine.sh on a new terminal in dir, once wine's console
// has taken the terminal in hand (raw mode, its own echo), which it does a
// moment after the start: keys typed before that would pass the terminal's
// line discipline, which makes Enter a line feed, and wine would take that for
// Ctrl-J ("^J"). A user types once the screen is up; so does the test. Wine
// takes the terminal only for a program that reads: one that only writes
// (reads false) is not waited for.
std::unique_ptr<PtyProcess> startUnderWine(const TempDir& dir, const char* exe, bool reads = true) {
  const std::string launcher = dir.file("korap-under-wine");
  std::FILE* f = std::fopen(launcher.c_str(), "w");
  if (f == nullptr) return nullptr;
  std::fprintf(f, "#!/bin/sh\nexec '%s' '%s'\n", KORAP_SOURCE_DIR "/scripts/lib/wine.sh", exe);
  std::fclose(f);
  ::chmod(launcher.c_str(), 0755);
  PtyOptions o;
  o.outputProcessing = true;  // as a terminal emulator sets it up
  o.env = {"LC_ALL=C.UTF-8", "TERM=xterm", "HOME=" + dir.path()};
  if (const char* prefix = std::getenv("WINEPREFIX")) o.env.push_back(std::string("WINEPREFIX=") + prefix);
  o.timeoutSeconds = 60;  // wine's first start in a fresh prefix
  auto p = std::make_unique<PtyProcess>(dir.path(), o, launcher);
  for (int k = 0; reads && k < 600; ++k) {
    termios t{};
    if (tcgetattr(p->masterFd(), &t) == 0 && (t.c_lflag & ICANON) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return p;
}

std::string lastOf(const std::string& screen) {
  return ::testing::PrintToString(screen.substr(screen.size() > 300 ? screen.size() - 300 : 0));
}

// The pause answered with Enter, and with a command, which cmd.exe (wine's,
// named by the COMSPEC wine sets) runs on the same console before the run goes
// on; its output stands between the answer and what follows, as on POSIX.
TEST_F(TerminalRun, WindowsBuildOnWinesConsoleDrawsTheWorkedRun) {
  const char* exe = std::getenv("KORAP_WINDOWS_EXE");
  if (exe == nullptr || exe[0] == '\0') GTEST_SKIP() << "KORAP_WINDOWS_EXE names no korap.exe";
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    const char* pauseAnswer;
    const char* commandOutput;
  };
  const Case cases[] = {{"", ""}, {"echo comando-eseguito", "comando-eseguito\n"}};
  for (const Case& c : cases) {
    TempDir d;
    auto p = startUnderWine(d, exe);
    ASSERT_NE(p, nullptr);
    // Wine draws a line once it is complete: each answer waits for its prompt
    // without the line end the native program sends before the read.
    auto answer = [&](const std::string& prompt, const std::string& typed) {
      ASSERT_TRUE(p->waitFor(prompt)) << "no prompt before " << typed << "; the terminal got, last: "
                                      << lastOf(p->screen());
      p->typeLine(typed);
    };
    for (const Answer& a : WORKED_ANSWERS)
      ASSERT_NO_FATAL_FAILURE(answer(a.after.substr(0, a.after.size() - 2), a.typed));
    ASSERT_NO_FATAL_FAILURE(answer("Premere INVIO", c.pauseAnswer));
    EXPECT_EQ(p->wait(), 0) << c.pauseAnswer;
    const std::string shown = withoutWinesAdditions(p->screen());
    // The native stream has the echo's bare LF of a terminal without output
    // processing; this one, like wine's console, shows it as CR LF.
    std::string native;
    for (char ch : utf8FromCp437(workedRunStream(c.pauseAnswer, c.commandOutput))) {
      if (ch == '\n' && (native.empty() || native.back() != '\r')) native += '\r';
      native += ch;
    }
    EXPECT_EQ(drawnLines(shown), drawnLines(native)) << c.pauseAnswer;
    EXPECT_NE(shown.find("\xE2\x94\x8C\xE2\x94\x80"), std::string::npos);  // "┌─" of the result box
    EXPECT_EQ(readFile(d.file("matrice.dae")).size(), 415u);
    EXPECT_EQ(readFile(d.file("matrice.tri")).size(), 598u);
  }
}


// The console side of the Windows streams joins a glyph whose UTF-8 bytes
// arrive in separate writes (the channel's buffer can fill in the middle of
// one): the probe writes the glyphs of 0x80 to 0xFF one byte per write, and
// the console must show each whole, in order. KORAP_WINDOWS_CONSOLE_PROBE names
// the probe (scripts/ci/windows_under_wine.sh sets it).
TEST_F(TerminalRun, WindowsConsoleJoinsAGlyphCutBetweenWrites) {
  const char* probe = std::getenv("KORAP_WINDOWS_CONSOLE_PROBE");
  if (probe == nullptr || probe[0] == '\0') GTEST_SKIP() << "KORAP_WINDOWS_CONSOLE_PROBE names no probe";
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  auto p = startUnderWine(dir, probe, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->wait(), 0);
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  Lines shown = drawnLines(withoutWinesAdditions(p->screen()));
  std::string all;
  for (const auto& line : shown) all += line;
  EXPECT_NE(all.find(utf8FromCp437(bytes) + "end"), std::string::npos) << lastOf(p->screen());
}

}  // namespace
}  // namespace korap::test
