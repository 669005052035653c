// SPDX-License-Identifier: MIT
// The console channel: records to standard output with carriage control and a
// line end owed until whatever comes next, keyboard lines from standard input.
// One state serves both directions when standard input and output are both
// terminals; otherwise the reading and the writing side keep separate states.
#pragma once

#include <string_view>

namespace korap {

constexpr int CONSOLE_RECORD_SIZE = 132;

// Sets the channel up on the given descriptors (standard input and output for
// the program; pipes or a pseudo-terminal in tests), once, before any record.
void openConsole(int inFd = 0, int outFd = 1);

// True while a record's line end is owed (the writing side's state).
bool lineOpen();

// Shows one record; its first character is carriage control: '1' new page,
// '+' overprint, '0' one blank line first, anything else a plain new line.
void showRecord(std::string_view record);
// Sends a further piece of the record being shown, joined without any break.
void continueRecord(std::string_view piece);

void breakLine();         // sends CR LF if a line is open; lineOpen stays as it is
void nextKeyboardLine();  // fills the keyboard buffer with the next line (6500, 6501, 6407)
void closeConsole();      // at every end: sends the owed line end, flushes
void flushConsole();      // hands everything buffered to standard output

}  // namespace korap
