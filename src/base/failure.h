// SPDX-License-Identifier: MIT
// The program's only way out besides its normal end. Every failure is fatal: a
// two-line report on standard error, then the same closing steps as a normal end
// (the console's owed line end, any open report file flushed and closed, the
// terminal restored) and an exit status that tells the kind of failure.
//
//   failIo(6101) during a keyboard read  -> "\r\nrun-time error F6101: READ(CON)\r\n- <text>\r\n", status 1
//   the same, reading line 5 of a file   -> "...\r\n- <text> (riga 5)\r\n"
//   failMath(4)                          -> "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n", status 132
//
// Only the first failure is reported; one met while the program is already
// ending ends it with the first one's status and no second report.
#pragma once

#include <string_view>

namespace korap {

enum class IoStatement : unsigned char { READ, WRITE, OPEN, CLOSE };

// Input/output failure numbers.
constexpr int IO_INTEGER_OVERFLOW = 6100;    // integer magnitude of 2^31 or more
constexpr int IO_INTEGER_SYNTAX = 6101;      // integer token with a non-digit
constexpr int IO_REAL_SECOND_POINT = 6102;   // real token with a second point before any digit
constexpr int IO_REAL_SYNTAX = 6103;         // real token with characters left over, or too long
constexpr int IO_REAL_OVERFLOW = 6104;       // real value beyond the largest double
constexpr int IO_FRACTION_ZERO_DENOMINATOR = 6105;  // a fraction p/q whose q is 0
constexpr int IO_FORMAT_SYNTAX = 6200;       // a format text that cannot be parsed
constexpr int IO_FORMAT_NO_DESCRIPTOR = 6201;  // items left and no data descriptor to take them
constexpr int IO_KIND_INTEGER = 6205;        // descriptor I given a non-integer item
constexpr int IO_KIND_REAL = 6206;           // descriptor E or D given a non-real item
constexpr int IO_KIND_TEXT = 6207;           // descriptor A given a non-text item
constexpr int IO_KIND_OTHER = 6208;          // any other kind mismatch
constexpr int IO_BASE_SECOND_HASH = 6302;    // base#digits token with a second '#'
constexpr int IO_BASE_RANGE = 6303;          // base outside 2 to 36
constexpr int IO_OPEN_INVALID = 6412;        // the platform rejects the open request
constexpr int IO_OPEN_ACCESS = 6414;         // neither opened nor created: access refused
constexpr int IO_OPEN_EXISTS = 6415;         // creation refused, the file appeared meanwhile
constexpr int IO_OPEN_NOT_FOUND = 6416;      // file or directory not found
constexpr int IO_OPEN_TOO_MANY = 6417;       // too many open files
constexpr int IO_LINE_TOO_LONG = 6407;       // terminal line over 132 bytes
constexpr int IO_WRITE_NOT_ALLOWED = 6421;   // file may not be written
constexpr int IO_DISK_FULL = 6422;           // no space left
constexpr int IO_KEYBOARD_FAILED = 6500;     // the keyboard read itself failed
constexpr int IO_END_OF_INPUT = 6501;        // end of keyboard input
constexpr int IO_SCREEN_FAILED = 6505;       // a write to standard output failed
constexpr int IO_REPEAT_ZERO = 6502;         // repeat count 0
constexpr int IO_REPEAT_TWICE = 6503;        // two repeat counts in one value
constexpr int IO_QUOTED_FOR_NUMBER = 6504;   // quoted text or parenthesised pair for a number
constexpr int IO_LIST_FIELD_TOO_WIDE = 6602; // list-directed field of 79 columns or more
constexpr int IO_NO_MEMORY = 6700;           // no memory for a buffer

// Floating-point failure numbers n (exit status 128 + n).
constexpr int MATH_INVALID = 1;
constexpr int MATH_DIVIDE_BY_ZERO = 3;
constexpr int MATH_OVERFLOW = 4;

// Records the statement in progress and its unit ("CON" or a file name), which
// name the failure if one comes. Each channel calls it as a statement starts.
void noteIoStatement(IoStatement statement, std::string_view unit);

// The statement in progress and whether its unit is the console, "CON",
// whatever name noteIoStatement last copied.
struct StatementNote {
  IoStatement statement = IoStatement::READ;
  bool unitIsConsole = true;
};

extern StatementNote statementNote;

// The same for a statement on the console, unit "CON": nothing to copy, so the
// console's reads and records, one per value and per prompt, pay two stores,
// inline.
inline void noteConsoleStatement(IoStatement statement) {
  statementNote.statement = statement;
  statementNote.unitIsConsole = true;
}

[[noreturn]] void failIo(int number);
[[noreturn]] void failMath(int n);

// Ends the program with the given status after the closing steps; the normal end
// of a run is endProgram(0).
[[noreturn]] void endProgram(int status);

// The channels register how they are finished. flushOutput runs before a
// failure report is written, so the screen shows everything said before it;
// each end step runs once at every end, in the order registered.
void setOutputFlusher(void (*flushOutput)());
void addEndStep(void (*step)());

// A step taken before a failure report is written, so that the report can
// say what it left (an unfinished report that could not be removed).
void addBeforeReportStep(void (*step)());

// Where a read of the console is in its input: the number of the line, or 0
// for none to name. A failure of a read whose line is known (every one but
// the end of input and a failed read, which no line holds) ends its message
// line with " (riga n)".
void setInputLineSource(int (*lineNumber)());

// A check the normal end makes before its closing steps: it may still fail
// the run (the screen output did not reach standard output).
void setEndCheck(void (*check)());

// Names a file of the program's own that a failure leaves behind, because its
// removal failed too: the failure report gives it in a third line. Empty
// clears it.
void noteLeftBehind(std::string_view name);

// For in-process tests and fuzzing: while a trap is set, failIo and failMath
// call it instead of reporting, with the letter of the report ('F' for failIo,
// 'M' for failMath) and the number given; the trap must not return (it throws).
using FailureTrap = void (*)(char letter, int number);
void setFailureTrap(FailureTrap trap);

// For running the whole program again and again in one process (fuzzing):
// while a trap is set, endProgram takes the closing steps as always, then
// calls the trap with the exit status instead of ending the process, and the
// program may start anew. The trap must not return (it throws).
using EndTrap = void (*)(int status);
void setEndTrap(EndTrap trap);

// The one-line text that follows "- " in the report of an I/O failure.
std::string_view ioFailureText(int number);

}  // namespace korap
