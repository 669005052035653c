// SPDX-License-Identifier: MIT
// The reading side of the console channel. Standard input is read in large
// chunks into a read-ahead buffer and handed out one line at a time, so a file
// or a pipe that delivers many lines in one read loses none of them, and a pipe
// that delivers a line in several reads gives it whole. A keyboard line holds
// at most 132 bytes: a longer line of a file or a pipe is handed out in pieces
// of 132 that the reader joins; on a terminal it is failure 6407. What is read
// is decoded first (input_decoding.h), and the lines begun are counted, so a
// failure can name the line of a file it met.
#include <cassert>
#include <cstring>

#include "base/failure.h"
#include "os/stream.h"
#include "textio/console_internal.h"
#include "textio/input_decoding.h"

namespace korap {

ReadAhead readAhead;

namespace {

enum class Chunk { LINE, PIECE, END, FAILED, TOO_LONG };

void handOut(KeyboardLine& line, int count, bool complete) {
  if (!readAhead.midLine) ++readAhead.lines;
  readAhead.midLine = !complete;
  std::memcpy(line.bytes, readAhead.bytes + readAhead.start, static_cast<size_t>(count));
  line.count = count;
  line.position = 0;
  line.complete = complete;
  readAhead.start += count;
}

// The held bytes are the last of the input, or all a terminal gave when the
// user ended a line with Ctrl-D instead of Enter: Ctrl-Z and NUL bytes at their
// end are padding and go; the rest is a line of its own and gets its LF.
Chunk lastLine(KeyboardLine& line) {
  ReadAhead& r = readAhead;
  while (r.end > r.start && (r.bytes[r.end - 1] == CTRL_Z || r.bytes[r.end - 1] == '\0')) --r.end;
  r.bytes[r.end] = READ_AHEAD_SENTINEL;
  int held = r.end - r.start;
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
  if (readAhead.start > 0) {  // keep the held bytes at the front, so the room is all behind them
    std::memmove(readAhead.bytes, readAhead.bytes + readAhead.start,
                 static_cast<size_t>(readAhead.end - readAhead.start));
    readAhead.end -= readAhead.start;
    readAhead.start = 0;
    readAhead.bytes[readAhead.end] = READ_AHEAD_SENTINEL;
  }
  // About to wait for input: the prompts stand on the screen first. Lines that
  // were read ahead are taken without a flush, so a file or a pipe that holds
  // many answers does not cost a write of standard output per line.
  flushConsole();
  for (;;) {  // until something decoded, or the end: a read may bring only part of a sequence
    char* at = readAhead.bytes + readAhead.end;
    int carried = takeCarriedInput(at);
    int n = readStream(consoleInputFd(), at + carried, READ_AHEAD_SIZE - readAhead.end - carried);
    if (n < 0) {
      failed = true;
      return false;
    }
    int decoded = decodeInput(at, carried + n, n == 0);
    readAhead.end += decoded;
    readAhead.bytes[readAhead.end] = READ_AHEAD_SENTINEL;  // over what a read put there and decoding left
    if (decoded > 0) return true;
    if (n == 0) {
      failed = false;
      return false;
    }
  }
}

// Takes the next line, or the next 132-byte piece of a longer one. Pieces of a
// terminal line are refused (TOO_LONG) unless piecesAllowed.
Chunk takeChunk(KeyboardLine& line, bool piecesAllowed) {
  for (;;) {
    int held = readAhead.end - readAhead.start;
    int scan = held < CONSOLE_RECORD_SIZE ? held : CONSOLE_RECORD_SIZE;
    const void* lf = std::memchr(readAhead.bytes + readAhead.start, '\n', static_cast<size_t>(scan));
    if (lf != nullptr) {  // a whole line within reach?
      const char* first = readAhead.bytes + readAhead.start;
      handOut(line, static_cast<int>(static_cast<const char*>(lf) - first) + 1, true);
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
bool endsInput(const KeyboardLine& line) { return line.complete && lineEndsInput(line.bytes, line.count); }

}  // namespace

void resetReadAhead() {
  readAhead.start = 0;
  readAhead.end = 0;
  readAhead.bytes[0] = READ_AHEAD_SENTINEL;
}

void restartInput() {
  readAhead.lines = 0;
  readAhead.midLine = false;
  restartInputDecoding();
}

int currentInputLine() { return inputIsTerminal() ? 0 : readAhead.lines; }

bool peekBeyondPiece(int k, char& c) {
  while (readAhead.end - readAhead.start <= k) {
    bool failed = false;
    if (!readMore(failed)) return false;
  }
  c = readAhead.bytes[readAhead.start + k];
  return true;
}

const char* heldLineEnd(const char* from) {
  const char* first = readAhead.bytes + readAhead.start;
  int held = readAhead.end - readAhead.start;
  const char* window = first + (held < CONSOLE_RECORD_SIZE ? held : CONSOLE_RECORD_SIZE);
  const char* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(window - from)));
  if (lf == nullptr) return nullptr;  // not held whole, or longer than a keyboard line
  const char* lineEnd = lf + 1;
  return lineEndsInput(first, static_cast<int>(lineEnd - first)) ? nullptr : lineEnd;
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
