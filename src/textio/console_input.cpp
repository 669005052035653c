// The reading side of the console channel. Standard input is read in large
// chunks into a read-ahead buffer and handed out one line at a time, so a file
// or a pipe that delivers many lines in one read loses none of them, and a pipe
// that delivers a line in several reads gives it whole. A keyboard line holds
// at most 132 bytes: a longer line of a file or a pipe is handed out in pieces
// of 132 that the reader joins; on a terminal it is failure 6407.
#include <cassert>
#include <cstring>

#include "os/stream.h"
#include "textio/console_internal.h"
#include "textio/failure.h"

namespace korap {

namespace {

// Larger than the longest line a terminal in line mode delivers (4095 bytes
// and its LF), so one read always takes a whole terminal line.
constexpr int READ_AHEAD_SIZE = 8192;
constexpr char CTRL_Z = 0x1A;

char ahead[READ_AHEAD_SIZE];
int aheadStart = 0;  // first byte not yet handed out
int aheadEnd = 0;    // one past the last byte read

enum class Chunk { LINE, PIECE, END, FAILED, TOO_LONG };

void handOut(KeyboardLine& line, int count, bool complete) {
  std::memcpy(line.bytes, ahead + aheadStart, static_cast<size_t>(count));
  line.count = count;
  line.position = 0;
  line.complete = complete;
  aheadStart += count;
}

// The held bytes are the last of the input, or all a terminal gave when the
// user ended a line with Ctrl-D instead of Enter: Ctrl-Z and NUL bytes at their
// end are padding and go; the rest is a line of its own and gets its LF.
Chunk lastLine(KeyboardLine& line) {
  while (aheadEnd > aheadStart && (ahead[aheadEnd - 1] == CTRL_Z || ahead[aheadEnd - 1] == '\0')) --aheadEnd;
  int held = aheadEnd - aheadStart;
  if (held == 0) return Chunk::END;
  // takeChunk hands out 132 held bytes as a piece before it comes here, so
  // the LF always has room.
  assert(held < CONSOLE_RECORD_SIZE);
  handOut(line, held, true);
  line.bytes[line.count++] = '\n';
  return Chunk::LINE;
}

// Reads more input after the held bytes; false at the end of input. A failed
// read is reported through failed.
bool readMore(bool& failed) {
  if (aheadStart > 0) {  // keep the held bytes at the front, so the room is all behind them
    std::memmove(ahead, ahead + aheadStart, static_cast<size_t>(aheadEnd - aheadStart));
    aheadEnd -= aheadStart;
    aheadStart = 0;
  }
  // About to wait for input: the prompts stand on the screen first. Lines that
  // were read ahead are taken without a flush, so a file or a pipe that holds
  // many answers does not cost a write of standard output per line.
  flushConsole();
  int n = readStream(consoleInputFd(), ahead + aheadEnd, READ_AHEAD_SIZE - aheadEnd);
  if (n > 0) {
    aheadEnd += n;
    return true;
  }
  failed = n < 0;
  return false;
}

// Takes the next line, or the next 132-byte piece of a longer one. Pieces of a
// terminal line are refused (TOO_LONG) unless piecesAllowed.
Chunk takeChunk(KeyboardLine& line, bool piecesAllowed) {
  for (;;) {
    int held = aheadEnd - aheadStart;
    int scan = held < CONSOLE_RECORD_SIZE ? held : CONSOLE_RECORD_SIZE;
    const void* lf = std::memchr(ahead + aheadStart, '\n', static_cast<size_t>(scan));
    if (lf != nullptr) {  // a whole line within reach?
      handOut(line, static_cast<int>(static_cast<const char*>(lf) - (ahead + aheadStart)) + 1, true);
      return Chunk::LINE;
    }
    if (held >= CONSOLE_RECORD_SIZE) {  // 132 bytes and no line end yet
      if (inputIsTerminal() && !piecesAllowed) return Chunk::TOO_LONG;
      handOut(line, CONSOLE_RECORD_SIZE, false);
      return Chunk::PIECE;
    }
    if (held > 0 && inputIsTerminal()) {  // ended by Ctrl-D, not Enter
      Chunk c = lastLine(line);
      // The terminal echoed no line end: the screen moves to a new line here,
      // before anything else is written, or the next text would follow the value.
      if (c == Chunk::LINE && consoleShared()) sendToScreen("\r\n");
      return c;
    }
    bool failed = false;
    if (!readMore(failed)) {
      if (failed) return Chunk::FAILED;
      return lastLine(line);
    }
  }
}

// A line whose last character before its line end is Ctrl-Z ends the input:
// how a keyboard on the original system said "no more", and how files made
// there end.
bool endsInput(const KeyboardLine& line) {
  if (!line.complete) return false;
  int k = line.count - 1;  // the LF
  if (k > 0 && line.bytes[k - 1] == '\r') --k;
  return k > 0 && line.bytes[k - 1] == CTRL_Z;
}

}  // namespace

void resetReadAhead() {
  aheadStart = 0;
  aheadEnd = 0;
}

void nextKeyboardLine() {
  ensureConsoleOpen();
  KeyboardLine& line = keyboardLine();
  line.count = 0;
  line.position = 0;
  line.complete = true;
  switch (takeChunk(line, false)) {
    case Chunk::LINE:
    case Chunk::PIECE: break;
    case Chunk::END: failIo(IO_END_OF_INPUT);
    case Chunk::FAILED: failIo(IO_KEYBOARD_FAILED);
    case Chunk::TOO_LONG: failIo(IO_LINE_TOO_LONG);
  }
  if (endsInput(line)) failIo(IO_END_OF_INPUT);
}

void dropKeyboardLine() {
  KeyboardLine& line = keyboardLine();
  while (!line.complete) {
    Chunk c = takeChunk(line, true);
    if (c != Chunk::LINE && c != Chunk::PIECE) break;
  }
  line.count = 0;
  line.position = 0;
  line.complete = true;
}

bool takeAnswerLine(char* answer, int limit, int& length, bool& tooLong) {
  ensureConsoleOpen();
  flushConsole();
  length = 0;
  tooLong = false;
  KeyboardLine piece;
  bool first = true;
  do {
    Chunk c = takeChunk(piece, true);
    if (c != Chunk::LINE && c != Chunk::PIECE) return !first;  // input ended within the line: what came counts
    if (first && endsInput(piece)) return false;
    first = false;
    int text = piece.count;
    if (piece.complete) {
      --text;  // the LF
      if (text > 0 && piece.bytes[text - 1] == '\r') --text;
    }
    for (int k = 0; k < text; ++k) {
      char c = piece.bytes[k];
      if (length < limit) answer[length++] = c;
      else if (c != ' ' && c != '\t' && c != '\r') tooLong = true;  // more than trailing blanks lost?
    }
  } while (!piece.complete);
  return true;
}

}  // namespace korap
