// SPDX-License-Identifier: MIT
// The pause prompt. It ends the owed line, shows its message on a line of its
// own and waits for one answer line. A blank answer, or none at all (end of
// input), lets the run go on; a command typed at a terminal is run by the
// command interpreter and waited for. An answer that comes from a file or a
// pipe is data, not something a person typed, and is never run: a matrix file
// with one value too many must not hand that value to the shell; on a terminal,
// what was typed or pasted before the message appeared is dropped for the same
// reason. An answer too long to be run whole is answered with a message, and
// so is any command where there is no interpreter to run it (a web page).
#include "textio/pause.h"

#include <cstring>

#include "os/command.h"
#include "os/terminal.h"
#include "textio/console_internal.h"

namespace korap {

namespace {

constexpr int ANSWER_LIMIT = 128;
constexpr char TOO_LONG[] = "comando troppo lungo (oltre 128 caratteri): non eseguito";
constexpr char WITH_NUL[] = "comando con un carattere nullo: non eseguito";
constexpr char NO_INTERPRETER[] = "nessun interprete dei comandi: comando non eseguito";

}  // namespace

void pause(std::string_view message) {
  ensureConsoleOpen();
  breakLine();  // lineOpen keeps its value: the next record still starts a new line
  sendToScreen(message);
  sendToScreen("\r\n");
  if (inputIsTerminal()) {  // only what is typed after the message may become a command
    resetReadAhead();
    discardTypedAhead(consoleInputFd());
  }
  char answer[ANSWER_LIMIT + 1];
  int length = 0;
  bool tooLong = false;
  if (!takeAnswerLine(answer, ANSWER_LIMIT, length, tooLong)) return;  // end of input: go on
  while (length > 0 && (answer[length - 1] == ' ' || answer[length - 1] == '\t' || answer[length - 1] == '\r'))
    --length;
  if (length == 0) return;
  if (!inputIsTerminal()) return;  // data from a file or a pipe: read, never run
  if (!commandInterpreterAvailable()) {  // a page: what was typed is taken, and the user told it went nowhere
    sendToScreen(NO_INTERPRETER);
    sendToScreen("\r\n");
    return;
  }
  if (tooLong) {  // a cut command line could do what nobody typed: not run, and the user is told
    sendToScreen(TOO_LONG);
    sendToScreen("\r\n");
    return;
  }
  // The interpreter takes the line up to its first NUL byte (Ctrl-@): cut there,
  // it would run what was not typed either.
  if (std::memchr(answer, '\0', static_cast<size_t>(length)) != nullptr) {
    sendToScreen(WITH_NUL);
    sendToScreen("\r\n");
    return;
  }
  answer[length] = '\0';
  flushConsole();  // the command's output comes after everything shown so far
  runCommand(answer, consoleInputFd(), consoleOutputFd());
}

void pause() { pause("Pause - Please enter a blank line (to continue) or a DOS command."); }

}  // namespace korap
