// SPDX-License-Identifier: MIT
// What the keyboard reader and the pause need of the console channel beyond its
// public face: the keyboard line buffer they take bytes from, whether the two
// directions share one state, the one output sink, the whole-line readers
// built on the channel's read-ahead of standard input, and the read-ahead
// itself, from which an element's read takes a line it holds in place.
#pragma once

#include <string_view>

#include "textio/console.h"

namespace korap {

// The current keyboard line: at most 132 bytes. A complete line ends with its
// LF; a piece of a longer line of a file or a pipe has no LF and the line goes
// on in the next piece.
struct KeyboardLine {
  char bytes[CONSOLE_RECORD_SIZE];
  int count = 0;     // bytes held
  int position = 0;  // next byte to take
  bool complete = true;  // the held bytes end the line (its LF is among them)
};

// lineOpen of one direction. With both ends on terminals one state serves
// both, so a read sees the line the last record left open.
struct ChannelState {
  bool lineOpen = false;
};

// What every statement on the channel looks at as it starts and ends, in view
// of the reader so that an element's read settles it in a few loads and
// stores; only console.cpp changes it otherwise.
struct ConsoleState {
  bool opened = false;
  bool shared = false;  // standard input and output are both terminals
  ChannelState writingSide;
  ChannelState separateReadingSide;
  ChannelState* readingSide = &writingSide;
  KeyboardLine keyboard;
};

extern ConsoleState consoleState;

inline KeyboardLine& keyboardLine() { return consoleState.keyboard; }

// Opens the channel on standard input and output if nothing opened it yet.
inline void ensureConsoleOpen() {
  if (!consoleState.opened) openConsole(0, 1);
}

// A read consumed the end of a keyboard line.
inline void lineEnded() { consoleState.readingSide->lineOpen = false; }

// True when standard input and output are both terminals and one state serves
// both directions; the reader then ends an open prompt line before it reads.
bool consoleShared();
bool inputIsTerminal();
int consoleInputFd();
int consoleOutputFd();

// The one way bytes reach standard output: every carriage control, record
// text and pause message passes through here into the output buffer.
void sendToScreen(std::string_view bytes);

// Discards the rest of the current keyboard line, up to and including its LF,
// taking further pieces of a long line as needed; the end of input or a failed
// read just ends the discarding. The buffer is empty afterwards.
void dropKeyboardLine();

// The end of a read statement: the rest of the line is dropped and the reading
// side's lineOpen becomes false.
void endReadStatement();

// The pause's answer: takes the next whole line of input (however long, so no
// part of it is left for a later read) and gives its first bytes without the
// line end, at most limit of them, in answer. False when there is no answer
// (end of input, a failed read, a line that ends input with Ctrl-Z); tooLong
// tells that more than blanks followed the first limit bytes.
bool takeAnswerLine(char* answer, int limit, int& length, bool& tooLong);

// What was read of standard input and not yet handed out as keyboard lines
// (console_input.cpp). Larger than the longest line a terminal in line mode
// delivers (4095 bytes and its LF), so one read always takes a whole terminal
// line.
constexpr int READ_AHEAD_SIZE = 8192;
constexpr char CTRL_Z = 0x1A;

// The byte that always follows what is held, at bytes[end]: it is none of a
// number's characters nor a separator, so a scan of the held bytes stops at
// it without counting what is left.
constexpr char READ_AHEAD_SENTINEL = '\0';

struct ReadAhead {
  char bytes[READ_AHEAD_SIZE + 1];  // room for the sentinel after a full buffer
  int start = 0;  // first byte not yet handed out
  int end = 0;    // one past the last byte read; bytes[end] is the sentinel
  int lines = 0;  // lines of input begun so far: the number of the current one
  bool midLine = false;  // the last bytes handed out were a piece, not a line's end
};

extern ReadAhead readAhead;

// Whether a complete line of count bytes, its LF the last, ends the input:
// its last character before the line end is Ctrl-Z.
inline bool lineEndsInput(const char* bytes, int count) {
  int k = count - 1;  // the LF
  if (k > 0 && bytes[k - 1] == '\r') --k;
  return k > 0 && bytes[k - 1] == CTRL_Z;
}

// The next keyboard line in place, where the read-ahead holds it from
// readAhead.start, so that a value can be read without the line being copied.
// heldLineEnd tells whether the held bytes after `from` (a byte within the
// line's first 132, not its LF) hold the line's LF within those 132, and
// gives the end of the line, past its LF; nullptr when the line needs a read
// of its own, is longer than a keyboard line or ends the input, all of which
// nextKeyboardLine deals with. Nothing is taken until takeHeldLine(lineEnd),
// which takes the line as though nextKeyboardLine had handed it out and the
// statement's end had dropped it. Only while the keyboard line is empty.
const char* heldLineEnd(const char* from);

inline void takeHeldLine(const char* lineEnd) {
  readAhead.start = static_cast<int>(lineEnd - readAhead.bytes);
  ++readAhead.lines;
}

// The byte k places after the end of the keyboard line's piece, in the rest
// of its long line, reading more input when it is not held yet; false, c
// untouched, at the end of the input or when the read fails (the reader meets
// either again when it takes the next piece).
bool peekBeyondPiece(int k, char& c);

// The number of the input line the reader is in, counted from 1, for a
// failure report to name; 0 when the input is a terminal, where the line is
// on the screen.
int currentInputLine();

// The start of a read statement, after ensureConsoleOpen: the line of the
// last prompt is ended when one state serves both directions, and the keyboard
// buffer is emptied so the read starts with a fresh line.
inline void startReadStatement() {
  if (consoleState.shared && consoleState.writingSide.lineOpen) sendToScreen("\r\n");  // typing goes below the prompt
  KeyboardLine& line = consoleState.keyboard;
  if (line.count != 0 || !line.complete) dropKeyboardLine();  // nothing of an earlier read is seen
}

// Forgets whatever input was read ahead (console_input.cpp); used when the
// channel is opened, and by the pause on a terminal.
void resetReadAhead();

// Standard input starts anew, as the channel opens: its line count, and what
// its first bytes tell of its encoding (input_decoding.h).
void restartInput();

}  // namespace korap
