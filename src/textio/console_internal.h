// What the keyboard reader and the pause need of the console channel beyond its
// public face: the keyboard line buffer they take bytes from, whether the two
// directions share one state, the one output sink, and the whole-line readers
// built on the channel's read-ahead of standard input.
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

KeyboardLine& keyboardLine();

// Opens the channel on standard input and output if nothing opened it yet.
void ensureConsoleOpen();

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

// Forgets whatever input was read ahead (console_input.cpp); used when the
// channel is opened.
void resetReadAhead();

}  // namespace korap
