// SPDX-License-Identifier: MIT
// The pause: its message on a line of its own, an empty or blank answer, the
// end of input, and the answer line of redirected input, which is read and
// never run; on a terminal, a typed command run by the interpreter SHELL names
// (or /bin/sh), waited for, its output in its place on the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "child_process.h"
#include "os/posix/signals.h"
#include "os/stop_steps.h"
#include "console_fixture.h"
#include "pty_process.h"
#include "textio/pause.h"
#include "textio/reader.h"

namespace korap::test {
namespace {

using PauseOnRedirectedInput = PipeConsole;

TEST_F(PauseOnRedirectedInput, EnterOrBlanksGoOnWithTheLineStillOwed) {
  for (const char* answer : {"\n", "   \t  \n", "\r\n", "  \r\n"}) {
    reopen();
    feed(answer);
    showRecord(" x");
    pause("Premere INVIO");
    EXPECT_TRUE(lineOpen());
    showRecord(" y");
    closeConsole();
    EXPECT_EQ(screen(), "x\r\nPremere INVIO\r\n\r\ny\r\n") << answer;
  }
}

TEST_F(PauseOnRedirectedInput, NoLineOpenNoLineEndBeforeTheMessage) {
  feed("\n");
  pause("Premere INVIO");
  EXPECT_FALSE(lineOpen());
  showRecord(" y");
  EXPECT_EQ(screen(), "Premere INVIO\r\ny");
}

TEST_F(PauseOnRedirectedInput, DefaultMessage) {
  feed("\n");
  pause();
  EXPECT_EQ(screen(), "Pause - Please enter a blank line (to continue) or a DOS command.\r\n");
}

TEST_F(PauseOnRedirectedInput, EndOfInputIsAnEmptyAnswer) {
  endInput();
  pause("Premere INVIO");
  EXPECT_EQ(screen(), "Premere INVIO\r\n");
}

TEST_F(PauseOnRedirectedInput, CommandLineIsReadButNeverRun) {
  TempDir dir;
  std::string made = dir.file("made");
  feed("touch " + made + "\n7\n");  // a matrix file with one value too many, then more
  pause("Premere INVIO");
  EXPECT_FALSE(fileExists(made));
  std::int32_t n = 0;
  listDirectedRead({integerTarget(n)});  // the pause took its one line and no more
  EXPECT_EQ(n, 7);
}

TEST_F(PauseOnRedirectedInput, LongAnswerLineIsTakenWhole) {
  feed(std::string(300, 'a') + "\n7\n");
  pause("Premere INVIO");
  std::int32_t n = 0;
  listDirectedRead({integerTarget(n)});
  EXPECT_EQ(n, 7);
}

TEST_F(PauseOnRedirectedInput, CtrlZLineIsTheEndOfInput) {
  feed("\x1a\r\n");
  pause("Premere INVIO");
  EXPECT_EQ(screen(), "Premere INVIO\r\n");
}

// ---- on a terminal ---------------------------------------------------------

class PauseOnTerminal : public TerminalConsole {
 protected:
  void SetUp() override {
    TerminalConsole::SetUp();
    const char* shell = std::getenv("SHELL");
    hadShell_ = shell != nullptr;
    if (hadShell_) shell_ = shell;
    ::setenv("SHELL", "/bin/sh", 1);
  }
  void TearDown() override {
    if (hadShell_) ::setenv("SHELL", shell_.c_str(), 1);
    else ::unsetenv("SHELL");
    TerminalConsole::TearDown();
  }
  // Shows " x", pauses, answers with typed, shows " y": the whole screen.
  std::string answer(const std::string& typed) {
    std::thread typist = typeAfter("Premere INVIO\r\n", typed);
    showRecord(" x");
    pause("Premere INVIO");
    typist.join();
    showRecord(" y");
    closeConsole();
    return screen();
  }

  bool hadShell_ = false;
  std::string shell_;
};

TEST_F(PauseOnTerminal, EnterShowsAnEmptyLineBeforeTheNextText) {
  // The echo of Enter ends the answer line; the owed line end makes one more.
  EXPECT_EQ(answer("\r"), "x\r\nPremere INVIO\r\n\n\r\ny\r\n");
}

TEST_F(PauseOnTerminal, BlanksAreAnEmptyAnswer) {
  EXPECT_EQ(answer("  \t \r"), "x\r\nPremere INVIO\r\n  \t \n\r\ny\r\n");
}

TEST_F(PauseOnTerminal, CommandRunsAndItsOutputAppearsInOrder) {
  EXPECT_EQ(answer("echo hello; echo there   \r"),
            "x\r\nPremere INVIO\r\necho hello; echo there   \nhello\nthere\n\r\ny\r\n");
}

TEST_F(PauseOnTerminal, TheCommandIsWaitedFor) {
  EXPECT_EQ(answer("sleep 0.3; echo late\r"), "x\r\nPremere INVIO\r\nsleep 0.3; echo late\nlate\n\r\ny\r\n");
}

TEST_F(PauseOnTerminal, FailingCommandIsIgnored) {
  EXPECT_EQ(answer("exit 3\r"), "x\r\nPremere INVIO\r\nexit 3\n\r\ny\r\n");
}

TEST_F(PauseOnTerminal, ShellNamesTheInterpreter) {
  TempDir dir;
  std::string shell = dir.file("myshell");
  writeFile(shell, "#!/bin/sh\necho \"via myshell: $1 $2\"\n");
  ::chmod(shell.c_str(), 0755);
  ::setenv("SHELL", shell.c_str(), 1);
  EXPECT_EQ(answer("ls\r"), "x\r\nPremere INVIO\r\nls\nvia myshell: -c ls\n\r\ny\r\n");
}

TEST_F(PauseOnTerminal, ShellThatCannotBeStartedFallsBackToBinSh) {
  ::setenv("SHELL", "/nonexistent/shell", 1);
  EXPECT_EQ(answer("echo fallback\r"), "x\r\nPremere INVIO\r\necho fallback\nfallback\n\r\ny\r\n");
}

TEST_F(PauseOnTerminal, NoShellVariableMeansBinSh) {
  ::unsetenv("SHELL");
  EXPECT_EQ(answer("echo plain\r"), "x\r\nPremere INVIO\r\necho plain\nplain\n\r\ny\r\n");
}

TEST_F(PauseOnTerminal, AnswerLongerThan128BytesIsNotRun) {
  TempDir dir;
  std::string made = dir.file("made");
  std::string command = "touch " + made + " #" + std::string(140, 'x');
  answer(command + "\r");
  EXPECT_FALSE(fileExists(made));  // cut to 128 bytes it would have run
}

TEST_F(PauseOnTerminal, AnswerOf128BytesIsRun) {
  TempDir dir;
  std::string made = dir.file("made");
  std::string command = "touch " + made + " #";
  command += std::string(128 - command.size(), 'x');
  answer(command + "   \r");  // trailing blanks do not count
  EXPECT_TRUE(fileExists(made));
}

// ---- a whole process on a terminal -----------------------------------------

TEST(PauseInAProgram, CommandOutputOnTheProgramsTerminal) {
  TempDir dir;
  PtyProcess p(dir.path(), {.env = {"PROBE_STEPS=r x|pPremere INVIO|r y", "SHELL=/bin/sh"}}, KORAP_CONSOLE_PROBE);
  ASSERT_TRUE(p.waitFor("Premere INVIO\r\n"));
  p.typeLine("echo hi");
  EXPECT_EQ(p.wait(), 0);
  EXPECT_EQ(p.screen(), "x\r\nPremere INVIO\r\necho hi\nhi\n\r\ny\r\n");
}

TEST(PauseInAProgram, CommandLineOfRedirectedInputIsNotRun) {
  TempDir dir;
  std::string made = dir.file("made");
  ChildResult r = runProgram(KORAP_CONSOLE_PROBE, "touch " + made + "\n", dir.path(),
                             {.env = {"PROBE_STEPS=r x|pPremere INVIO|r y", "SHELL=/bin/sh"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "x\r\nPremere INVIO\r\n\r\ny\r\n");
  EXPECT_FALSE(fileExists(made));
}

// Between the fork and the exec the command's process is a copy of the
// program: a stopping signal that reaches it there (a hang-up goes to both)
// must end it as the command's would, never take the program's steps, which
// would remove the program's unfinished report or set the terminal's mode.
int stepTakenOnPipe = -1;
void noteStepTaken() {
  char x = 'x';
  if (::write(stepTakenOnPipe, &x, 1) != 1) _exit(3);
}

TEST(PauseCommandChild, StopSignalBeforeTheExecTakesNoStepOfTheProgram) {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      stepTakenOnPipe = p[1];
      for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
      addStopStep(noteStepTaken);
      restoreSignalsForChild();  // what the child does before it runs the interpreter
      ::raise(sig);
      _exit(0);
    }
    ::close(p[1]);
    char got[8];
    ssize_t n = ::read(p[0], got, sizeof got);
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(n, 0) << "signal " << sig;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
  }
}

}  // namespace
}  // namespace korap::test
