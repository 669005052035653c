// The pause prompt. It ends the owed line, shows its message on a line of its
// own and waits for one answer line. A blank answer, or none at all (end of
// input), lets the run go on; a command typed at a terminal is run by the
// command interpreter and waited for. An answer that comes from a file or a
// pipe is data, not something a person typed, and is never run: a matrix file
// with one value too many must not hand that value to the shell.
#include "textio/pause.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "textio/console_internal.h"

namespace korap {

namespace {

constexpr int ANSWER_LIMIT = 128;
constexpr char FALLBACK_SHELL[] = "/bin/sh";

// The command interpreter named by SHELL, or /bin/sh when SHELL is unset or
// its program cannot be started, runs the line with "-c". The command works on
// the console's own input and output.
[[noreturn]] void runInChild(char* command, const struct sigaction& interrupt, const struct sigaction& quit) {
  ::sigaction(SIGINT, &interrupt, nullptr);
  ::sigaction(SIGQUIT, &quit, nullptr);
  restoreSignalsForChild();
  if (consoleInputFd() != 0) ::dup2(consoleInputFd(), 0);
  if (consoleOutputFd() != 1) ::dup2(consoleOutputFd(), 1);
  char dashC[] = "-c";
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr && shell[0] != '\0') {
    char* argv[] = {const_cast<char*>(shell), dashC, command, nullptr};
    ::execv(shell, argv);
  }
  char sh[] = "sh";
  char* argv[] = {sh, dashC, command, nullptr};
  ::execv(FALLBACK_SHELL, argv);
  ::_exit(127);
}

// Like the C library's system(): the program ignores the keyboard's interrupt
// and quit while it waits, so they reach the command alone. A command that
// cannot be started or that fails is no concern of the run.
void runCommand(char* command) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction interrupt, quit;
  ::sigaction(SIGINT, &ignore, &interrupt);
  ::sigaction(SIGQUIT, &ignore, &quit);
  pid_t child = ::fork();
  if (child == 0) runInChild(command, interrupt, quit);
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::sigaction(SIGINT, &interrupt, nullptr);
  ::sigaction(SIGQUIT, &quit, nullptr);
}

}  // namespace

void pause(std::string_view message) {
  ensureConsoleOpen();
  breakLine();  // lineOpen keeps its value: the next record still starts a new line
  sendToScreen(message);
  sendToScreen("\r\n");
  char answer[ANSWER_LIMIT + 1];
  int length = 0;
  bool tooLong = false;
  if (!takeAnswerLine(answer, ANSWER_LIMIT, length, tooLong)) return;  // end of input: go on
  while (length > 0 && (answer[length - 1] == ' ' || answer[length - 1] == '\t' || answer[length - 1] == '\r'))
    --length;
  if (length == 0) return;
  if (!inputIsTerminal()) return;  // data from a file or a pipe: read, never run
  if (tooLong) return;             // a cut command line could do what nobody typed
  answer[length] = '\0';
  flushConsole();  // the command's output comes after everything shown so far
  runCommand(answer);
}

void pause() { pause("Pause - Please enter a blank line (to continue) or a DOS command."); }

}  // namespace korap
