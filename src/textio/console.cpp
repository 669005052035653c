// SPDX-License-Identifier: MIT
// The writing side of the console channel and the state both sides share. A
// record's first character is carriage control and is never shown; the record's
// line end is owed (lineOpen) and sent only before whatever comes next. Bytes
// collect in a fixed output buffer and reach standard output in large writes;
// the buffer is emptied before every read of standard input (so before the
// program waits for the keyboard), before the pause and any command it runs,
// before a failure report and at every end of the program. A write that
// standard output refuses (a full device, a reader that went away, a terminal
// that hung up) loses the screen for the rest of the run, not the run: the
// reports are still written, and the normal end then fails with 6505.
#include <cstring>

#include "base/failure.h"
#include "os/charset.h"
#include "os/stream.h"
#include "os/terminal.h"
#include "textio/console_internal.h"
#include "textio/cp437.h"
#include "textio/short_copy.h"

namespace korap {

namespace {

constexpr int OUTPUT_BUFFER_SIZE = 4096;

bool inTerminal = false;
bool glyphsInUtf8 = false;  // the output is a terminal that takes the glyphs as UTF-8 (os/charset.h)
int inFd = 0;
int outFd = 1;

char output[OUTPUT_BUFFER_SIZE];
int outputCount = 0;
bool screenLost = false;  // a write to standard output failed: nothing more goes there

}  // namespace

ConsoleState consoleState;

// Before a failure report: the screen shows everything said before it, and
// what the user typed ahead for the program is dropped, so the shell that
// takes the terminal back does not run it.
static void prepareFailureReport() {
  flushConsole();
  if (inTerminal) discardTypedAhead(inFd);
}

// At the normal end: the owed line end and the rest of the buffer go out, and
// a run whose screen did not all reach standard output ends as a failure.
static void checkScreenWritten() {
  closeConsole();
  if (!screenLost) return;
  noteConsoleStatement(IoStatement::WRITE);
  failIo(IO_SCREEN_FAILED);
}

void openConsole(int in, int out) {
  prepareStandardStreams();
  inFd = in;
  outFd = out;
  inTerminal = isTerminal(in);
  consoleState.shared = inTerminal && isTerminal(out);
  glyphsInUtf8 = terminalSpeaksUtf8(out);
  consoleState.writingSide = {};
  consoleState.separateReadingSide = {};
  consoleState.readingSide = consoleState.shared ? &consoleState.writingSide : &consoleState.separateReadingSide;
  outputCount = 0;
  screenLost = false;
  consoleState.keyboard = {};
  resetReadAhead();
  restartInput();
  setInputLineSource(currentInputLine);
  setOutputFlusher(prepareFailureReport);
  setEndCheck(checkScreenWritten);
  addEndStep(closeConsole);
  leaveLineMode();  // opened again (tests): the terminal of before gets its mode back
  if (inTerminal) {
    enterLineMode(in);
    addEndStep(leaveLineMode);  // given back at every end, after the owed line end
  }
  consoleState.opened = true;
}

bool consoleShared() { return consoleState.shared; }
bool inputIsTerminal() { return inTerminal; }
int consoleInputFd() { return inFd; }
int consoleOutputFd() { return outFd; }

bool lineOpen() { return consoleState.writingSide.lineOpen; }

namespace {

void appendToOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    if (outputCount == OUTPUT_BUFFER_SIZE) flushConsole();  // buffer full?
    int room = OUTPUT_BUFFER_SIZE - outputCount;
    int n = bytes.size() < static_cast<size_t>(room) ? static_cast<int>(bytes.size()) : room;
    std::memcpy(output + outputCount, bytes.data(), static_cast<size_t>(n));
    outputCount += n;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

// The single output sink. The bytes go into the buffer as they are, except on
// a terminal that takes UTF-8, which is sent each byte's code page 437 glyph.
void sendToScreen(std::string_view bytes) {
  if (!glyphsInUtf8) {
    appendToOutput(bytes);
    return;
  }
  for (char c : bytes) appendToOutput(cp437ToUtf8(static_cast<unsigned char>(c)));
}

void flushConsole() {
  if (outputCount == 0) return;
  int count = outputCount;
  outputCount = 0;  // emptied first: a failure while writing must not send it twice
  if (!screenLost && !writeStream(outFd, output, count)) screenLost = true;
}

namespace {

// Any record, carriage control as its first character says.
[[gnu::noinline]] void showAnyRecord(std::string_view record) {
  if (record.empty()) record = " ";
  switch (record[0]) {
    case '1': sendToScreen("\r\n\f\b \r"); break;
    case '+': sendToScreen("\r"); break;
    case '0': sendToScreen(consoleState.writingSide.lineOpen ? "\r\n\r\n" : "\r\n"); break;
    default:
      if (consoleState.writingSide.lineOpen) sendToScreen("\r\n");
      break;
  }
  // Pieces of a long record join on the screen without a break, so the text
  // goes to the sink whole; only the first character was carriage control.
  sendToScreen(record.substr(1));
  consoleState.writingSide.lineOpen = true;
}

}  // namespace

void showRecord(std::string_view record) {
  ensureConsoleOpen();
  int room = OUTPUT_BUFFER_SIZE - outputCount;
  if (record.size() > 1 && record[0] == ' ' && !glyphsInUtf8 && static_cast<int>(record.size()) + 1 <= room) {
    // The usual record, a blank and text, with room in the buffer: the owed
    // line end and the text go in together, as the general road sends them.
    char* at = output + outputCount;
    if (consoleState.writingSide.lineOpen) {
      at[0] = '\r';
      at[1] = '\n';
      at += 2;
    }
    int n = static_cast<int>(record.size()) - 1;
    if (n <= 32) copyShort(at, record.data() + 1, n);  // as nearly every record is
    else std::memcpy(at, record.data() + 1, static_cast<size_t>(n));
    outputCount = static_cast<int>(at - output) + n;
    consoleState.writingSide.lineOpen = true;
    return;
  }
  showAnyRecord(record);
}

void continueRecord(std::string_view piece) {
  ensureConsoleOpen();
  sendToScreen(piece);
  consoleState.writingSide.lineOpen = true;
}

void breakLine() {
  ensureConsoleOpen();
  if (consoleState.writingSide.lineOpen) sendToScreen("\r\n");
}

void endReadStatement() {
  if (consoleState.keyboard.count != 0 || !consoleState.keyboard.complete) dropKeyboardLine();
  consoleState.readingSide->lineOpen = false;
}

void closeConsole() {
  if (!consoleState.opened) return;
  if (consoleState.writingSide.lineOpen) sendToScreen("\r\n");
  consoleState.writingSide.lineOpen = false;  // owed once: a second end sends nothing more
  flushConsole();
}

}  // namespace korap
