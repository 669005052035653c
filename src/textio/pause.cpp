// The pause prompt. It ends the owed line, shows its message on a line of its
// own and waits for one answer line. A blank answer, or none at all (end of
// input), lets the run go on; a command typed at a terminal is run by the
// command interpreter and waited for. An answer that comes from a file or a
// pipe is data, not something a person typed, and is never run: a matrix file
// with one value too many must not hand that value to the shell.
#include "textio/pause.h"

#include "os/command.h"
#include "textio/console_internal.h"

namespace korap {

namespace {

constexpr int ANSWER_LIMIT = 128;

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
  runCommand(answer, consoleInputFd(), consoleOutputFd());
}

void pause() { pause("Pause - Please enter a blank line (to continue) or a DOS command."); }

}  // namespace korap
